#include "XSessionEnvironment.h"

namespace {

XSession* current = nullptr;

}  // namespace

XSession& session() { return *current; }

void XSessionEnvironment::SetUp() { current = new XSession(opts); }

void XSessionEnvironment::TearDown() {
    delete current;
    current = nullptr;
}
