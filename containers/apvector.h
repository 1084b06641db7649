// apvector: a fixed-length array that owns its elements and checks every index.
//
// An index outside the vector is never used: the vector writes one line on the
// error stream and ends the program at once with exit status 1. That check is
// the game's only failure path, so its message is what a player sees when a
// board is too small.
#ifndef PADDLEBALL_APVECTOR_H
#define PADDLEBALL_APVECTOR_H

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <utility>

#include "platform/memory.h"

namespace apdetail {

// Ends the program with one line naming the size that could not be had.
[[noreturn]] inline void outOfMemory(const char* what, long long rows, long long cols) {
    std::cerr << "Not enough memory for a " << what << " of " << rows;
    if (cols >= 0) {
        std::cerr << " by " << cols;
    }
    std::cerr << " elements" << std::endl;
    std::exit(1);
}

// A negative size makes an empty container rather than a wild allocation.
inline int sizeOrZero(int size) {
    return size < 0 ? 0 : size;
}

}  // namespace apdetail

template <class T>
class apvector {
public:
    apvector() : mySize(0), myList(nullptr) {}
    explicit apvector(int size) : mySize(apdetail::sizeOrZero(size)), myList(allocate(mySize)) {}
    ~apvector() { delete[] myList; }

    apvector(const apvector&) = delete;
    apvector& operator=(const apvector&) = delete;

    T& operator[](int k) {
        if (k < 0 || k >= mySize) {
            std::cerr << "Illegal vector index: " << k << " max index = " << mySize - 1
                      << std::endl;
            std::exit(1);
        }
        return myList[k];
    }

    // Replaces the array by one of newSize elements, keeping the leading ones.
    void resize(int newSize) {
        newSize = apdetail::sizeOrZero(newSize);
        int numToCopy = newSize < mySize ? newSize : mySize;
        T* newList = allocate(newSize);
        for (int k = 0; k < numToCopy; k++) {
            newList[k] = std::move(myList[k]);
        }
        delete[] myList;
        mySize = newSize;
        myList = newList;
    }

private:
    static T* allocate(int size) {
        if (static_cast<std::uint64_t>(size) * sizeof(T) > platform::memoryBudget()) {
            apdetail::outOfMemory("vector", size, -1);
        }
        T* list = new (std::nothrow) T[static_cast<std::size_t>(size)];
        if (list == nullptr) {
            apdetail::outOfMemory("vector", size, -1);
        }
        return list;
    }

    int mySize;
    T* myList;
};

#endif
