#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "containers/apmatrix.h"
#include "containers/apvector.h"

namespace {

TEST(ApMatrix, BuildsEveryCellWithTheFillValue) {
    apmatrix<char> m(4, 6, 'x');
    EXPECT_EQ(m.numrows(), 4);
    EXPECT_EQ(m.numcols(), 6);
    for (int row = 0; row < 4; row++) {
        for (int col = 0; col < 6; col++) {
            EXPECT_EQ(m[row][col], 'x') << row << "," << col;
        }
    }
    m[3][5] = 'y';  // the last cell is reachable and its own
    EXPECT_EQ(m[3][5], 'y');
    EXPECT_EQ(m[3][4], 'x');
}

TEST(ApVector, ResizeKeepsTheLeadingElements) {
    apvector<char> v(3);
    v[0] = 'a';
    v[1] = 'b';
    v[2] = 'c';
    v.resize(5);
    v[4] = 'e';
    EXPECT_EQ(std::string({v[0], v[1], v[2], v[4]}), "abce");
    v.resize(2);
    EXPECT_EQ(std::string({v[0], v[1]}), "ab");
    EXPECT_EXIT(v[2], testing::ExitedWithCode(1), "Illegal vector index: 2 max index = 1");
}

// Every bad index stops the program with exactly one line on the error stream
// and exit status 1; the row is checked before the column.
struct BadIndex {
    const char* name;
    std::function<void()> access;
    const char* message;
};

void PrintTo(const BadIndex& c, std::ostream* os) {
    *os << c.name;
}

class BadIndexTest : public testing::TestWithParam<BadIndex> {};

TEST_P(BadIndexTest, WritesTheMessageAndExitsWithStatus1) {
    EXPECT_EXIT(GetParam().access(), testing::ExitedWithCode(1),
                testing::Eq(std::string(GetParam().message) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Containers, BadIndexTest,
    testing::Values(BadIndex{"VectorBelowZero", [] { apvector<char>(15)[-1] = ' '; },
                             "Illegal vector index: -1 max index = 14"},
                    BadIndex{"VectorAtLength", [] { apvector<char>(15)[15] = ' '; },
                             "Illegal vector index: 15 max index = 14"},
                    BadIndex{"EmptyVector", [] { apvector<char>(0)[0] = ' '; },
                             "Illegal vector index: 0 max index = -1"},
                    BadIndex{"DefaultVector", [] { apvector<char>()[0] = ' '; },
                             "Illegal vector index: 0 max index = -1"},
                    BadIndex{"RowAtLength", [] { apmatrix<char>(4, 6, ' ')[4][0] = ' '; },
                             "Illegal matrix index: 4 max index = 3"},
                    BadIndex{"RowBelowZero", [] { apmatrix<char>(4, 6, ' ')[-1][0] = ' '; },
                             "Illegal matrix index: -1 max index = 3"},
                    BadIndex{"ColumnAtLength", [] { apmatrix<char>(4, 6, ' ')[0][6] = ' '; },
                             "Illegal vector index: 6 max index = 5"},
                    BadIndex{"RowCheckedBeforeColumn",
                             [] { apmatrix<char>(4, 6, ' ')[9][9] = ' '; },
                             "Illegal matrix index: 9 max index = 3"},
                    BadIndex{"MatrixWithoutRows", [] { apmatrix<char>(0, 5, ' ')[0][0] = ' '; },
                             "Illegal matrix index: 0 max index = -1"},
                    // Negative sizes make empty containers, never a wild allocation.
                    BadIndex{"NegativeVectorSize", [] { apvector<char>(-5)[0] = ' '; },
                             "Illegal vector index: 0 max index = -1"},
                    BadIndex{"NegativeRowCount", [] { apmatrix<char>(-3, 4, ' ')[0][0] = ' '; },
                             "Illegal matrix index: 0 max index = -1"},
                    BadIndex{"NegativeColumnCount", [] { apmatrix<char>(3, -4, ' ')[2][0] = ' '; },
                             "Illegal vector index: 0 max index = -1"},
                    BadIndex{"NegativeResize",
                             [] {
                                 apvector<char> v(3);
                                 v.resize(-1);
                                 v[0] = ' ';
                             },
                             "Illegal vector index: 0 max index = -1"}),
    [](const testing::TestParamInfo<BadIndex>& info) { return info.param.name; });

// A matrix too large for the machine is refused before any row is allocated:
// one line naming the size, not a slow death by swapping.
TEST(ApMatrix, RefusesAMatrixLargerThanMemoryAtOnce) {
    EXPECT_EXIT(apmatrix<char>(100000000, 100000000, ' '), testing::ExitedWithCode(1),
                testing::Eq("Not enough memory for a matrix of 100000000 by 100000000 elements\n"));
}

TEST(ApVector, RefusesAVectorLargerThanMemoryAtOnce) {
    using Row = apvector<apvector<char>>;  // 16 bytes an element: 2^31 - 1 of them is 32 GiB
    EXPECT_EXIT(Row(2147483647), testing::ExitedWithCode(1),
                testing::Eq("Not enough memory for a vector of 2147483647 elements\n"));
}

}  // namespace
