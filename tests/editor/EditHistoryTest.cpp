#include "editor/EditHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Annotation mark(double x) { return Annotation(Tool::rectangle, Qt::red, 3, QPointF(x, x)); }

// The marks as their first x coordinates, in list order: "10 20".
std::string xs(const std::vector<Annotation>& marks) {
    std::string out;
    for (const Annotation& a : marks) out += (out.empty() ? "" : " ") + std::to_string(int(a.points.front().x()));
    return out;
}

struct Editor {
    std::vector<Annotation> marks;
    EditHistory history;
    void add(double x) {
        marks.push_back(mark(x));
        history.added(marks.size() - 1, marks.back());
    }
    void remove(std::size_t i) {
        const Annotation gone = marks[i];
        marks.erase(marks.begin() + std::ptrdiff_t(i));
        history.removed(i, gone);
    }
    void recolour(std::size_t i, const QColor& c, EditHistory::Merge merge = EditHistory::Merge::separate) {
        const Annotation before = marks[i];
        marks[i].color = c;
        history.changed(i, before, marks[i], merge);
    }
    void widen(std::size_t i, double w) {
        const Annotation before = marks[i];
        marks[i].width = w;
        history.changed(i, before, marks[i], EditHistory::Merge::width);
    }
    bool undo() { return history.undo(marks); }
    bool redo() { return history.redo(marks); }
};

}  // namespace

TEST(EditHistoryTest, UndoAndRedoWalkTheEditsInOrderAndANewEditClearsRedo) {
    Editor e;
    e.add(10);
    e.add(20);
    e.add(30);
    EXPECT_TRUE(e.undo());
    EXPECT_TRUE(e.undo());
    EXPECT_EQ(xs(e.marks), "10");
    EXPECT_TRUE(e.redo());
    EXPECT_EQ(xs(e.marks), "10 20");
    EXPECT_TRUE(e.history.canRedo());
    e.add(40);
    EXPECT_FALSE(e.history.canRedo());
    EXPECT_FALSE(e.redo());
    EXPECT_EQ(xs(e.marks), "10 20 40");
    while (e.undo()) {
    }
    EXPECT_EQ(xs(e.marks), "");
    EXPECT_FALSE(e.undo());
    while (e.redo()) {
    }
    EXPECT_EQ(xs(e.marks), "10 20 40");
}

TEST(EditHistoryTest, ADeletionInTheMiddleComesBackInItsPlace) {
    Editor e;
    e.add(10);
    e.add(20);
    e.add(30);
    e.remove(1);
    EXPECT_EQ(xs(e.marks), "10 30");
    e.undo();
    EXPECT_EQ(xs(e.marks), "10 20 30");
    e.redo();
    EXPECT_EQ(xs(e.marks), "10 30");
}

TEST(EditHistoryTest, ChangesAreUndoneOneByOneButWheelStepsOfOneMarkAsOne) {
    Editor e;
    e.add(10);
    e.add(20);
    e.recolour(0, Qt::blue);
    e.recolour(0, Qt::green);
    for (double w : {4.0, 5.0, 6.0}) e.widen(0, w);
    e.widen(1, 9);  // another mark: an edit of its own
    e.undo();
    EXPECT_EQ(e.marks[1].width, 3);
    e.undo();
    EXPECT_EQ(e.marks[0].width, 3);
    EXPECT_EQ(e.marks[0].color, QColor(Qt::green));
    e.undo();
    EXPECT_EQ(e.marks[0].color, QColor(Qt::blue));
    e.redo();
    e.redo();
    EXPECT_EQ(e.marks[0].width, 6);
    // A widening after a redo is an edit of its own, not merged into the one made again.
    e.widen(0, 7);
    e.undo();
    EXPECT_EQ(e.marks[0].width, 6);
}

TEST(EditHistoryTest, MovedMarksComeBackWhereTheSelectionTookThem) {
    Editor e;
    e.add(10);
    e.remove(0);
    e.history.shift(QPointF(5, 0));
    e.undo();
    ASSERT_EQ(e.marks.size(), 1u);
    EXPECT_EQ(e.marks[0].points.front(), QPointF(15, 10));
}
