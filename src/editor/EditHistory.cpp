#include "editor/EditHistory.h"

namespace {

void shiftMark(Annotation& mark, QPointF delta) {
    for (QPointF& p : mark.points) p += delta;
    if (mark.original)
        for (QPointF& p : *mark.original) p += delta;
}

}  // namespace

void EditHistory::push(Edit edit) {
    undone.clear();
    done.push_back(std::move(edit));
}

void EditHistory::added(std::size_t index, const Annotation& mark) { push({Kind::add, index, std::nullopt, mark}); }

void EditHistory::removed(std::size_t index, const Annotation& mark) {
    push({Kind::remove, index, mark, std::nullopt});
}

void EditHistory::changed(std::size_t index, const Annotation& before, const Annotation& after, Merge merge) {
    if (merge != Merge::separate && undone.empty() && !done.empty()) {
        Edit& last = done.back();
        if (last.kind == Kind::change && last.index == index && last.merge == merge) {
            last.after = after;
            return;
        }
    }
    push({Kind::change, index, before, after, merge});
}

void EditHistory::apply(std::vector<Annotation>& marks, const Edit& edit, bool forwards) {
    const auto at = marks.begin() + std::ptrdiff_t(edit.index);
    const bool inserts = (edit.kind == Kind::add) == forwards;
    switch (edit.kind) {
    case Kind::add:
    case Kind::remove:
        if (inserts)
            marks.insert(at, edit.kind == Kind::add ? *edit.after : *edit.before);
        else
            marks.erase(at);
        break;
    case Kind::change:
        *at = forwards ? *edit.after : *edit.before;
        break;
    }
}

bool EditHistory::undo(std::vector<Annotation>& marks, std::size_t* touched) {
    if (done.empty()) return false;
    Edit edit = std::move(done.back());
    done.pop_back();
    apply(marks, edit, false);
    if (touched) *touched = edit.index;
    undone.push_back(std::move(edit));
    return true;
}

bool EditHistory::redo(std::vector<Annotation>& marks, std::size_t* touched) {
    if (undone.empty()) return false;
    Edit edit = std::move(undone.back());
    undone.pop_back();
    apply(marks, edit, true);
    if (touched) *touched = edit.index;
    // A merged change made again stays apart from the changes that follow it.
    edit.merge = Merge::separate;
    done.push_back(std::move(edit));
    return true;
}

void EditHistory::clear() {
    done.clear();
    undone.clear();
}

void EditHistory::shift(QPointF delta) {
    for (std::vector<Edit>* edits : {&done, &undone})
        for (Edit& edit : *edits) {
            if (edit.before) shiftMark(*edit.before, delta);
            if (edit.after) shiftMark(*edit.after, delta);
        }
}
