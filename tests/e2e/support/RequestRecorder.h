#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <future>
#include <map>
#include <thread>
#include <vector>

// One request that put pixels into a drawable, as a client sent it to the server.
struct DrawRequest {
    // RenderFill: RENDER's FillRectangles on a picture of the drawable (the rectangle is the union
    // of the rectangles filled).
    enum class Kind { PutImage, ShmPutImage, CopyArea, RenderFill };
    Kind kind = Kind::PutImage;
    xcb_drawable_t drawable = 0;   // where the pixels went
    xcb_drawable_t source = 0;     // the drawable they came from (CopyArea only)
    QRect rect;                    // the rectangle written, in the drawable's pixels
    bool throughChildren = false;  // RenderFill: drawn over the drawable's child windows too
};

const char* kindName(DrawRequest::Kind kind);

// Records, through the X RECORD extension, the requests with which every client of a display puts
// pictures into drawables: core PutImage and CopyArea, MIT-SHM's ShmPutImage and RENDER's
// FillRectangles (with the CreatePicture requests that say which drawable a picture draws on). It watches from
// outside, on connections of its own, so what it sees is what reached the server. One recorder can
// record several times, one start() and stop() at a time.
class RequestRecorder {
public:
    explicit RequestRecorder(const QString& display);
    ~RequestRecorder();
    RequestRecorder(const RequestRecorder&) = delete;
    RequestRecorder& operator=(const RequestRecorder&) = delete;

    // Empty when the display has what recording needs; otherwise what it lacks.
    QString error() const { return failure; }
    // Starts recording; returns once the server records (false, with error(), when it does not).
    bool start();
    // Stops recording and returns what was recorded since start(), in the order the server handled it.
    QList<DrawRequest> stop();

private:
    void receive(xcb_connection_t* data, uint32_t context);
    void parse(const uint8_t* bytes, std::size_t length, bool swapped);

    QString failure;
    QString displayName;
    xcb_connection_t* control = nullptr;
    uint8_t shmOpcode = 0;     // MIT-SHM's major opcode; 0 without the extension
    uint8_t renderOpcode = 0;  // RENDER's, likewise
    struct PictureOf {
        xcb_drawable_t drawable = 0;
        bool throughChildren = false;
    };
    std::map<uint32_t, PictureOf> pictureDrawables;
    uint32_t context = 0;
    xcb_connection_t* data = nullptr;
    std::thread reader;
    std::promise<bool> started;
    std::promise<void> finished;
    std::vector<DrawRequest> recorded;
};
