// The channel matrix on its own: the start marks, the one-mark-per-row-and-column rule of a
// press, and the signal.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "matrixselection.h"

namespace matrixselection_test {

namespace {

OrvaAudioDevice Chosen(const QStringList& names)
{
    OrvaAudioDevice d;
    for (int i = 0; i < names.size(); ++i)
        d.channels.append(AudioChannel{i, names.at(i)});
    return d;
}

struct Matrix {
    explicit Matrix(int columns) { m.setColumnCount(columns); }
    matrixSelection m;
};

using Marks = QList<QPair<int, int>>;

}  // namespace

TEST(MatrixSelection, SmallMatricesStartOnTheDiagonalWhateverWasSaved)
{
    Matrix two(2);
    two.m.InitAudioIO({"L", "R"}, Chosen({"R", "L"}), 0);
    EXPECT_EQ(two.m.Marks(), (Marks{{0, 0}, {1, 1}}));
    EXPECT_TRUE(two.m.EachColumnMarkedOnce());
    Matrix one(1);
    one.m.InitAudioIO({"M"}, Chosen({}), 1);
    EXPECT_EQ(one.m.Marks(), (Marks{{0, 0}}));
    EXPECT_EQ(one.m.direction, 1);
}

TEST(MatrixSelection, LargerMatricesFollowTheNamesAndAPressKeepsOneMarkPerRowAndColumn)
{
    Matrix x(2);
    QSignalSpy accepted(&x.m, &matrixSelection::newSelectionAccepted);
    x.m.InitAudioIO({"1", "2", "3", "4"}, Chosen({"4", "2"}), 0);
    EXPECT_EQ(x.m.Marks(), (Marks{{1, 1}, {3, 0}}));
    EXPECT_EQ(accepted.count(), 0);
    // (0, 0) takes column 0 from row 3 and leaves (1, 1).
    x.m.check(0, 0);
    EXPECT_EQ(x.m.Marks(), (Marks{{0, 0}, {1, 1}}));
    // (0, 1) takes row 0 and column 1 at once.
    x.m.check(0, 1);
    EXPECT_EQ(x.m.Marks(), (Marks{{0, 1}}));
    EXPECT_FALSE(x.m.EachColumnMarkedOnce());
    // A press on a mark removes it; each press is reported.
    x.m.check(0, 1);
    EXPECT_TRUE(x.m.Marks().isEmpty());
    EXPECT_EQ(accepted.count(), 3);
    // A new InitAudioIO leaves no mark of the old content behind.
    x.m.check(2, 0);
    x.m.InitAudioIO({"1", "2", "3", "4"}, Chosen({}), 0);
    EXPECT_TRUE(x.m.Marks().isEmpty());
}

TEST(MatrixSelection, MoreColumnsThanRowsCanNeverBeComplete)
{
    Matrix x(8);
    x.m.InitAudioIO({"L", "R"}, Chosen({"L", "R", "L", "R"}), 0);
    for (int c = 0; c < 8; ++c)
        x.m.check(c % 2, c);
    EXPECT_EQ(x.m.Marks().size(), 2);
    EXPECT_FALSE(x.m.EachColumnMarkedOnce());
}

TEST(MatrixSelection, RepeatedRowNamesCanMarkAColumnTwiceWhichIsNotComplete)
{
    // Two marks in column 0 and none in column 1: as many marks as columns, yet incomplete.
    Matrix x(2);
    x.m.InitAudioIO({"In", "In", "Aux"}, Chosen({"In", "Other"}), 0);
    EXPECT_EQ(x.m.Marks(), (Marks{{0, 0}, {1, 0}}));
    EXPECT_FALSE(x.m.EachColumnMarkedOnce());
}

TEST(MatrixSelection, APressWithoutAnItemEmitsNothing)
{
    Matrix empty(2);
    QSignalSpy accepted(&empty.m, &matrixSelection::newSelectionAccepted);
    empty.m.check(0, 0);
    empty.m.InitAudioIO({}, Chosen({"L"}), 0);
    empty.m.check(0, 0);
    // In a 2 x 2 matrix only the diagonal cells have items.
    Matrix two(2);
    QSignalSpy twoAccepted(&two.m, &matrixSelection::newSelectionAccepted);
    two.m.InitAudioIO({"L", "R"}, Chosen({}), 0);
    two.m.check(0, 1);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(twoAccepted.count(), 0);
    EXPECT_EQ(two.m.Marks().size(), 2);
}

}  // namespace matrixselection_test
