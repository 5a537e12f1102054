"""The update website of the end-to-end test: serves a folder on 127.0.0.1 at a free port, prints
the port, and logs every requested path to a file. Paths under /lento/ answer only after 30 s;
files under /goteo/ arrive slowly, 4 KiB every 0.1 s, after their announced size."""
import os
import functools
import http.server
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as log:
            log.write(self.path + "\n")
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

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(
    ("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
