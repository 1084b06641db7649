// apmatrix: a two-dimensional array built as a vector of row vectors.
//
// m[row][col] checks the row first (matrix message), then the column (vector
// message); either failure ends the program with exit status 1.
#ifndef PADDLEBALL_APMATRIX_H
#define PADDLEBALL_APMATRIX_H

#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "containers/apvector.h"

template <class T>
class apmatrix {
public:
    apmatrix(int rows, int cols, const T& fillValue)
        : myRows(apdetail::sizeOrZero(rows)),
          myCols(apdetail::sizeOrZero(cols)),
          myMatrix(checkedRowCount(myRows, myCols)) {
        for (int j = 0; j < myRows; j++) {
            myMatrix[j].resize(myCols);
            for (int k = 0; k < myCols; k++) {
                myMatrix[j][k] = fillValue;
            }
        }
    }

    apmatrix(const apmatrix&) = delete;
    apmatrix& operator=(const apmatrix&) = delete;

    int numrows() const { return myRows; }
    int numcols() const { return myCols; }

    apvector<T>& operator[](int k) {
        if (k < 0 || k >= myRows) {
            std::cerr << "Illegal matrix index: " << k << " max index = " << myRows - 1
                      << std::endl;
            std::exit(1);
        }
        return myMatrix[k];
    }

private:
    // Rows are allocated one by one, each of which may fit while the whole
    // matrix does not; the total is therefore checked before the first row.
    static int checkedRowCount(int rows, int cols) {
        std::uint64_t bytes = static_cast<std::uint64_t>(rows) *
                              (sizeof(apvector<T>) + static_cast<std::uint64_t>(cols) * sizeof(T));
        if (bytes > platform::memoryBudget()) {
            apdetail::outOfMemory("matrix", rows, cols);
        }
        return rows;
    }

    int myRows;
    int myCols;
    apvector<apvector<T>> myMatrix;
};

#endif
