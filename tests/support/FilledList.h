#pragma once
// A list box over a store of its own, given a size and filled with 0, 1, 2 ... up to `count`
// items, as the tests of the list's keys, scrolling and screen-reader events begin. It shows
// nothing and selects nothing.

#include "ListBox.h"
#include "PrimeStore.h"

struct FilledList {
    FilledList(int width, int height, quint32 count) : box(store) {
        box.resize(width, height);
        for (quint32 v = 0; v < count; ++v)
            box.AddItem(v);
    }
    PrimeStore store;
    ListBox box;
};
