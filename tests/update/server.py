"""The update website of the end-to-end test: serves a folder on 127.0.0.1 at a free port, prints
the port, and logs every requested path to a file. Paths under /lento/ answer only after 30 s;
files under /goteo/ arrive slowly, 4 KiB every 0.1 s, after their announced size.

The hostile paths answer nothing from the folder. Each stops by itself once the client hangs up or
after a minute at most:
- /sin-fin/: a body without end, as fast as the client takes it;
- /cabecera-sin-fin/: a header without end, one line after another;
- /gota/: the header at once, then the announced body one byte every 0.5 s.
Files under /trozos/ are sent in chunks of 1000 bytes (chunked transfer encoding)."""
import os
import functools
import http.server
import sys
import time

# The longest a hostile answer goes on.
HOSTILE_SECONDS = 60


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + "\n")
        if self.path.startswith("/sin-fin/"):
            return self.endless(b"HTTP/1.1 200 OK\r\nContent-Type: application/x-tar\r\n\r\n", bytes(64 * 1024))
        if self.path.startswith("/cabecera-sin-fin/"):
            return self.endless(b"HTTP/1.1 200 OK\r\n", b"X-Relleno: " + b"a" * 1000 + b"\r\n")
        if self.path.startswith("/gota/"):
            return self.endless(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", b"{", 0.5)
        if self.path.startswith("/trozos/"):
            with open(self.translate_path(self.path[len("/trozos"):]), "rb") as body:
                data = body.read()
            self.protocol_version = "HTTP/1.1"
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for at in range(0, len(data), 1000):
                piece = data[at:at + 1000]
                self.wfile.write(b"%x;x=y\r\n" % len(piece) + piece + b"\r\n")
            self.wfile.write(b"0\r\nX-Fin: 1\r\n\r\n")
            self.close_connection = True
            return
        if self.path.startswith("/lento/"):
            time.sleep(30)
        if self.path.startswith("/goteo/"):
            path = self.translate_path(self.path)
            with open(path, "rb") as body:
                data = body.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                for at in range(0, len(data), 4096):
                    self.wfile.write(data[at:at + 4096])
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            return
        super().do_GET()

    def endless(self, start, piece, pause=0):
        self.close_connection = True
        until = time.monotonic() + HOSTILE_SECONDS
        try:
            self.wfile.write(start)
            while time.monotonic() < until:
                self.wfile.write(piece)
                self.wfile.flush()
                if pause:
                    time.sleep(pause)
        except OSError:
            pass

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(
    ("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
