#pragma once

#include "editor/Annotation.h"

#include <QPointF>

#include <cstddef>
#include <optional>
#include <vector>

// What undo and redo walk: every edit of the annotation list, as the change it made, so that it
// can be taken back and made again. An edit names its mark by its place in the list; the list
// changes only through edits recorded here (or is emptied together with the history), so the places
// stay true. A new edit clears what could be redone.
class EditHistory {
public:
    // Changes that follow one another on the same mark with the same non-separate kind (the wheel
    // turning its width step by step, the arrow keys moving it) are one edit, undone at once.
    enum class Merge { separate, width, nudge };

    // Records an edit already made to the list.
    void added(std::size_t index, const Annotation& mark);
    void removed(std::size_t index, const Annotation& mark);
    void changed(std::size_t index, const Annotation& before, const Annotation& after, Merge merge = Merge::separate);

    // Takes back the last edit, or makes again the last one taken back; false when there is none.
    // The index of the mark it touched goes to `touched`.
    bool undo(std::vector<Annotation>& marks, std::size_t* touched = nullptr);
    bool redo(std::vector<Annotation>& marks, std::size_t* touched = nullptr);
    bool canUndo() const { return !done.empty(); }
    bool canRedo() const { return !undone.empty(); }

    void clear();
    // The selection moved and the marks with it: the recorded marks move alike, so that taking an
    // edit back puts its mark where the moved list expects it.
    void shift(QPointF delta);

private:
    enum class Kind { add, remove, change };
    struct Edit {
        Kind kind;
        std::size_t index;
        std::optional<Annotation> before, after;  // before: remove, change; after: add, change
        Merge merge = Merge::separate;
    };
    void push(Edit edit);
    static void apply(std::vector<Annotation>& marks, const Edit& edit, bool forwards);

    std::vector<Edit> done, undone;
};
