#pragma once

#include "editor/Annotation.h"
#include "editor/ScreenShot.h"
#include "encoding/RowSource.h"

#include <QByteArray>
#include <QRectF>

#include <future>
#include <optional>
#include <vector>

// The copy of a selection made while the user looks at it, once the selection and the marks have
// stayed as they are for a moment: rendered there and then, encoded on a thread of its own, so
// that a copy command for the same selection and marks only has to hand the bytes to the
// clipboard. The first paste then gets its picture as quickly as any later one.
class CopyInAdvance {
public:
    // What a copy puts on the clipboard: the PNG, and the rows a TIFF is made from when asked for.
    struct Copy {
        QByteArray png;
        RowSource rows;
    };

    CopyInAdvance() = default;
    // Waits for a copy under way: its work reads the capture.
    ~CopyInAdvance();
    CopyInAdvance(const CopyInAdvance&) = delete;
    CopyInAdvance& operator=(const CopyInAdvance&) = delete;

    // Called now and then with what the copy command would copy (the marks in painting order):
    // once the same selection and marks come twice in a row, their copy is started, unless it is
    // ready or under way already. A copy of something else that is under way is let finish first.
    void look(const ScreenShot& shot, const QRectF& selection, const std::vector<const Annotation*>& marks);
    // Forgets what it has seen, so that the next look starts over (while the selection is being
    // dragged or a mark drawn, for instance).
    void forget();

    // The copy of exactly this selection with these marks, waited for when it is under way, and
    // given up: nothing when none was made for them or it failed.
    std::optional<Copy> take(const QRectF& selection, const std::vector<const Annotation*>& marks);

    // Whether a copy has been started for this selection and these marks (ready or not) and not
    // taken yet. One that was taken is not made again.
    bool madeFor(const QRectF& selection, const std::vector<const Annotation*>& marks) const;

private:
    struct State {
        QRectF selection;
        std::vector<Annotation> marks;
        bool operator==(const State&) const = default;
        // Whether this is that selection with those marks.
        bool is(const QRectF& selection, const std::vector<const Annotation*>& marks) const;
    };
    static State stateOf(const QRectF& selection, const std::vector<const Annotation*>& marks);
    bool busy() const;

    std::optional<State> seen;  // at the last look
    std::optional<State> made;  // what `copy` is the copy of
    std::future<std::optional<Copy>> copy;
};
