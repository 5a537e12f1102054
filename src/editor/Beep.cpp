#include "editor/Beep.h"

#include <QApplication>

namespace {

std::function<void()>& listener() {
    static std::function<void()> l;
    return l;
}

}  // namespace

namespace Beep {

void sound() {
    if (listener())
        listener()();
    else
        QApplication::beep();
}

void setListener(std::function<void()> l) { listener() = std::move(l); }

}  // namespace Beep
