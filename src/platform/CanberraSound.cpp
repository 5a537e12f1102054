#include "platform/CanberraSound.h"

#include <QThreadPool>

#include <canberra.h>

#include <mutex>

namespace {

// One context for the life of the process: libcanberra plays asynchronously and a context that is
// destroyed cuts its sounds short. Opening it may have to reach a sound server, which is why the
// whole call runs off the main thread.
ca_context* context() {
    static ca_context* ctx = [] {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) return static_cast<ca_context*>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Glimmerly", CA_PROP_APPLICATION_ID,
                                "app.glimmerly.Glimmerly", nullptr);
        return c;
    }();
    return ctx;
}

std::mutex playing;

}  // namespace

namespace CanberraSound {

void playCaptureSound() {
    QThreadPool::globalInstance()->start([] {
        std::lock_guard lock(playing);
        if (ca_context* c = context())
            ca_context_play(c, 0, CA_PROP_EVENT_ID, "screen-capture", CA_PROP_EVENT_DESCRIPTION, "Screenshot taken",
                            CA_PROP_MEDIA_ROLE, "event", nullptr);
    });
}

}  // namespace CanberraSound
