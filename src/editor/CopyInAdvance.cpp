#include "editor/CopyInAdvance.h"

#include "editor/Export.h"
#include "encoding/BandPool.h"
#include "encoding/PngEncoder.h"

#include <algorithm>
#include <chrono>

CopyInAdvance::~CopyInAdvance() {
    if (copy.valid()) copy.wait();
}

CopyInAdvance::State CopyInAdvance::stateOf(const QRectF& selection, const std::vector<const Annotation*>& marks) {
    State state{selection, {}};
    state.marks.reserve(marks.size());
    for (const Annotation* mark : marks) state.marks.push_back(*mark);
    return state;
}

bool CopyInAdvance::State::is(const QRectF& s, const std::vector<const Annotation*>& m) const {
    return selection == s
           && std::equal(marks.begin(), marks.end(), m.begin(), m.end(),
                         [](const Annotation& kept, const Annotation* now) { return kept == *now; });
}

bool CopyInAdvance::busy() const {
    return copy.valid() && copy.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void CopyInAdvance::look(const ScreenShot& shot, const QRectF& selection, const std::vector<const Annotation*>& marks) {
    // A look at what has not changed copies nothing.
    if (!seen || !seen->is(selection, marks)) {
        seen = stateOf(selection, marks);
        return;
    }
    if ((made && *made == *seen) || busy()) return;
    made = seen;
    // The picture is made here, as the copy command would make it: text, for one, is laid out
    // with this thread's fonts, which another thread may not resolve quite alike. Only the
    // encoding, most of the work, runs on a thread of its own, from pixels nothing writes to.
    std::optional<RowSource> rows = Export::renderSelectionRows(shot, selection, marks);
    copy = std::async(std::launch::async, [rows = std::move(rows)]() mutable -> std::optional<Copy> {
        if (!rows) return std::nullopt;
        // Half the band threads, so that the editor's own painting meanwhile still finds some.
        PngEncoder::Options options;
        options.threads = std::max(1, BandPool::threadCount() / 2);
        std::optional<QByteArray> png = PngEncoder::encode(*rows, options);
        if (!png) return std::nullopt;
        return Copy{std::move(*png), std::move(*rows)};
    });
}

void CopyInAdvance::forget() { seen.reset(); }

bool CopyInAdvance::madeFor(const QRectF& selection, const std::vector<const Annotation*>& marks) const {
    return made && copy.valid() && made->is(selection, marks);
}

std::optional<CopyInAdvance::Copy> CopyInAdvance::take(const QRectF& selection,
                                                       const std::vector<const Annotation*>& marks) {
    if (!madeFor(selection, marks)) return std::nullopt;
    // `made` stays: the same selection and marks are not copied ahead again (while the editor
    // closes after the copy, for one).
    return copy.get();
}
