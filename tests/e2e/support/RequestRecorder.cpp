#include "RequestRecorder.h"

#include <xcb/record.h>
#include <xcb/render.h>
#include <xcb/shm.h>

#include <sys/socket.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

constexpr auto answerTimeout = std::chrono::seconds(5);

// The categories of recorded data in the RECORD protocol.
enum Category : uint8_t {
    FromServer = 0,
    FromClient = 1,
    ClientStarted = 2,
    ClientDied = 3,
    StartOfData = 4,
    EndOfData = 5
};

constexpr uint8_t copyAreaOpcode = 62;
constexpr uint8_t putImageOpcode = 72;
constexpr uint8_t shmPutImageMinor = 3;
constexpr uint8_t renderCreatePictureMinor = 4;
// CreatePicture's SubwindowMode attribute and its IncludeInferiors value.
constexpr uint32_t subwindowModeBit = 1u << 8;
constexpr uint32_t includeInferiors = 1;
constexpr uint8_t renderFillRectanglesMinor = 26;

// Reads the fields of one recorded request. A request sent with BIG-REQUESTS has a zero length and
// its real length in the four bytes after the header, which push every later field four bytes on.
class RequestView {
public:
    RequestView(const uint8_t* bytes, bool big, bool swapped) : p(bytes), shift(big ? 4 : 0), swap(swapped) {}
    uint8_t u8(std::size_t at) const { return p[offset(at)]; }
    uint16_t u16(std::size_t at) const {
        uint16_t v;
        std::memcpy(&v, p + offset(at), sizeof v);
        return swap ? __builtin_bswap16(v) : v;
    }
    int16_t i16(std::size_t at) const { return int16_t(u16(at)); }
    uint32_t u32(std::size_t at) const {
        uint32_t v;
        std::memcpy(&v, p + offset(at), sizeof v);
        return swap ? __builtin_bswap32(v) : v;
    }

private:
    std::size_t offset(std::size_t at) const { return at < 4 ? at : at + shift; }
    const uint8_t* p;
    std::size_t shift;
    bool swap;
};

}  // namespace

const char* kindName(DrawRequest::Kind kind) {
    switch (kind) {
    case DrawRequest::Kind::PutImage:
        return "PutImage";
    case DrawRequest::Kind::ShmPutImage:
        return "ShmPutImage";
    case DrawRequest::Kind::CopyArea:
        return "CopyArea";
    case DrawRequest::Kind::RenderFill:
        return "RenderFill";
    }
    return "?";
}

RequestRecorder::RequestRecorder(const QString& display) : displayName(display) {
    control = xcb_connect(displayName.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(control)) {
        failure = QStringLiteral("cannot connect to ") + displayName;
        return;
    }
    const xcb_query_extension_reply_t* record = xcb_get_extension_data(control, &xcb_record_id);
    Reply<xcb_record_query_version_reply_t> version;
    if (record && record->present)
        version.reset(xcb_record_query_version_reply(
            control, xcb_record_query_version(control, XCB_RECORD_MAJOR_VERSION, XCB_RECORD_MINOR_VERSION), nullptr));
    if (!version) {
        failure = QStringLiteral("the X server has no RECORD extension");
        return;
    }
    // Extension requests are recorded by major opcode, which the server hands out at its start.
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(control, &xcb_shm_id);
    if (shm && shm->present) shmOpcode = shm->major_opcode;
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(control, &xcb_render_id);
    if (render && render->present) renderOpcode = render->major_opcode;
}

RequestRecorder::~RequestRecorder() {
    if (reader.joinable()) stop();
    if (control) xcb_disconnect(control);
}

bool RequestRecorder::start() {
    if (!failure.isEmpty() || reader.joinable()) return false;
    recorded.clear();
    data = xcb_connect(displayName.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(data)) {
        xcb_disconnect(data);
        data = nullptr;
        failure = QStringLiteral("cannot open a second connection to ") + displayName;
        return false;
    }
    // One range per kind of request: a range holds one span of core and one of extension requests.
    std::vector<xcb_record_range_t> ranges(2, xcb_record_range_t{});
    ranges[0].core_requests = {copyAreaOpcode, copyAreaOpcode};
    ranges[1].core_requests = {putImageOpcode, putImageOpcode};
    const auto extension = [&ranges](uint8_t major, uint8_t firstMinor, uint8_t lastMinor) {
        xcb_record_range_t range{};
        range.ext_requests.major = {major, major};
        range.ext_requests.minor = {firstMinor, lastMinor};
        ranges.push_back(range);
    };
    if (shmOpcode) extension(shmOpcode, shmPutImageMinor, shmPutImageMinor);
    if (renderOpcode) extension(renderOpcode, renderCreatePictureMinor, renderFillRectanglesMinor);
    pictureDrawables.clear();
    const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
    context = xcb_generate_id(control);
    Reply<xcb_generic_error_t> refused(
        xcb_request_check(control, xcb_record_create_context_checked(control, context, 0, 1, uint32_t(ranges.size()),
                                                                     &clients, ranges.data())));
    if (refused) {
        failure = QStringLiteral("the server refused a recording context (error %1)").arg(refused->error_code);
        xcb_disconnect(data);
        data = nullptr;
        return false;
    }
    started = {};
    finished = {};
    std::future<bool> recording = started.get_future();
    reader = std::thread([this, connection = data, id = context] { receive(connection, id); });
    if (recording.wait_for(answerTimeout) != std::future_status::ready || !recording.get()) {
        failure = QStringLiteral("the server did not start recording");
        stop();
        return false;
    }
    return true;
}

QList<DrawRequest> RequestRecorder::stop() {
    if (!reader.joinable()) return {};
    // Disabling the context makes the server send what it still holds and then the end of the data.
    xcb_record_disable_context(control, context);
    xcb_flush(control);
    if (finished.get_future().wait_for(answerTimeout) != std::future_status::ready) {
        // No end came: cutting the connection ends the reader's wait.
        failure = QStringLiteral("the recording did not end");
        shutdown(xcb_get_file_descriptor(data), SHUT_RDWR);
    }
    reader.join();
    xcb_record_free_context(control, context);
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(control, xcb_get_input_focus(control), nullptr));
    xcb_disconnect(data);
    data = nullptr;
    return QList<DrawRequest>(recorded.begin(), recorded.end());
}

void RequestRecorder::receive(xcb_connection_t* connection, uint32_t id) {
    // EnableContext is answered by a stream of replies to the one request: the start of the data,
    // the recorded protocol, and, once the context is disabled, the end of the data.
    const xcb_record_enable_context_cookie_t cookie = xcb_record_enable_context(connection, id);
    bool began = false;
    while (true) {
        xcb_generic_error_t* e = nullptr;
        Reply<xcb_record_enable_context_reply_t> reply(xcb_record_enable_context_reply(connection, cookie, &e));
        const Reply<xcb_generic_error_t> error(e);
        if (!reply) break;
        if (reply->category == StartOfData && !began) {
            began = true;
            started.set_value(true);
        } else if (reply->category == FromClient) {
            parse(xcb_record_enable_context_data(reply.get()),
                  std::size_t(xcb_record_enable_context_data_length(reply.get())), reply->client_swapped != 0);
        } else if (reply->category == EndOfData) {
            break;
        }
    }
    if (!began) started.set_value(false);
    finished.set_value();
}

void RequestRecorder::parse(const uint8_t* bytes, std::size_t length, bool swapped) {
    // The data of one reply: whole requests of one client, one after the other.
    std::size_t at = 0;
    while (at + 4 <= length) {
        const uint8_t* request = bytes + at;
        const RequestView header(request, false, swapped);
        const bool big = header.u16(2) == 0;
        if (big && at + 8 > length) break;
        const std::size_t size = std::size_t(big ? header.u32(4) : header.u16(2)) * 4;
        if (size < 4 || at + size > length) break;
        const RequestView r(request, big, swapped);
        const uint8_t major = r.u8(0);
        if (major == putImageOpcode && size >= 24)
            recorded.push_back(
                {DrawRequest::Kind::PutImage, r.u32(4), 0, QRect(r.i16(16), r.i16(18), r.u16(12), r.u16(14))});
        else if (major == copyAreaOpcode && size >= 28)
            recorded.push_back(
                {DrawRequest::Kind::CopyArea, r.u32(8), r.u32(4), QRect(r.i16(20), r.i16(22), r.u16(24), r.u16(26))});
        else if (shmOpcode && major == shmOpcode && r.u8(1) == shmPutImageMinor && size >= 40)
            recorded.push_back(
                {DrawRequest::Kind::ShmPutImage, r.u32(4), 0, QRect(r.i16(24), r.i16(26), r.u16(20), r.u16(22))});
        else if (renderOpcode && major == renderOpcode && r.u8(1) == renderCreatePictureMinor && size >= 20) {
            // picture, drawable, format, value mask, then a value for each bit of the mask in order.
            const uint32_t mask = r.u32(16);
            const std::size_t modeAt = 20 + 4 * std::size_t(std::popcount(mask & (subwindowModeBit - 1)));
            const bool throughChildren =
                (mask & subwindowModeBit) && modeAt + 4 <= size && r.u32(modeAt) == includeInferiors;
            pictureDrawables[r.u32(4)] = {r.u32(8), throughChildren};
        } else if (renderOpcode && major == renderOpcode && r.u8(1) == renderFillRectanglesMinor && size >= 20) {
            // op, pad, picture, colour (8 bytes), then rectangles of 8 bytes.
            QRect filled;
            for (std::size_t rect = 20; rect + 8 <= size; rect += 8)
                filled |= QRect(r.i16(rect), r.i16(rect + 2), r.u16(rect + 4), r.u16(rect + 6));
            const auto picture = pictureDrawables.find(r.u32(8));
            const PictureOf target = picture == pictureDrawables.end() ? PictureOf{} : picture->second;
            recorded.push_back({DrawRequest::Kind::RenderFill, target.drawable, 0, filled, target.throughChildren});
        }
        at += size;
    }
}
