#pragma once
// A growable array of fixed-width rows: each element is dataTypeCount
// consecutive values of T, stored contiguously so that one row is one
// pointer. Partials (rows of floats) and partial sets (rows of one
// ZT_Par*) are built on it.
//
// Growth doubles the capacity; removing below half the capacity shrinks the
// block to fit, and removing everything frees it. Allocation failure throws
// std::bad_alloc. Not thread-safe; the partial set's lock guards sharing.

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <vector>

template <typename T> class MDataArray {
  static_assert(std::is_trivially_copyable<T>::value, "rows are moved with memcpy");

public:
  T* data = nullptr;
  int count = 0;
  int capacity = 0;
  int dataTypeCount = 1;

  explicit MDataArray(int typeCount = 1, int initialStorage = 0) : dataTypeCount(std::max(1, typeCount)) {
    if (initialStorage > 0) {
      data = Allocate(initialStorage);
      capacity = initialStorage;
    }
  }
  MDataArray(const MDataArray&) = delete;
  MDataArray& operator=(const MDataArray&) = delete;
  virtual ~MDataArray() { delete[] data; }

  int GetDataTypeCount() const { return dataTypeCount; }

  // Row i (no bounds check).
  T* Elem(int index) { return data + static_cast<long>(index) * dataTypeCount; }
  const T* Elem(int index) const { return data + static_cast<long>(index) * dataTypeCount; }

  // Inserts n rows copied from src before index (clamped to [0, count]).
  // Returns the insertion position, or -1 (nothing changed) when typeCount
  // is not this array's row width.
  int AddElems(const T* src, int typeCount, int n, int index) {
    if (typeCount != dataTypeCount) return -1;
    if (index > count) index = count;
    if (index < 0) index = 0;
    if (n < 1) return index;
    if (n > INT_MAX - count) throw std::bad_alloc();
    const long width = dataTypeCount;
    // Rows copied from this array's own storage would be freed or moved
    // under the copy: take them aside first.
    std::vector<T> aside;
    if (data && !std::less<const T*>()(src, data) && std::less<const T*>()(src, data + capacity * width)) {
      aside.assign(src, src + n * width);
      src = aside.data();
    }
    if (count + n > capacity) {
      const int newCapacity = static_cast<int>(std::min<long>(INT_MAX, std::max(2L * capacity, 0L + count + n)));
      T* block = Allocate(newCapacity);
      CopyRows(block, data, index * width);
      CopyRows(block + (index + n) * width, data + index * width, (count - index) * width);
      delete[] data;
      data = block;
      capacity = newCapacity;
    } else {
      std::memmove(data + (index + n) * width, data + index * width, sizeof(T) * (count - index) * width);
    }
    CopyRows(data + index * width, src, n * width);
    count += n;
    return index;
  }
  int AddElem(const T* src, int typeCount, int index) { return AddElems(src, typeCount, 1, index); }
  int AppendElem(const T* src, int typeCount) { return AddElems(src, typeCount, 1, count); }

  void RemoveElems(int index, int n) {
    if (n < 1 || index < 0 || index >= count) return;
    n = std::min(n, count - index);
    const long width = dataTypeCount;
    const int remaining = count - n;
    if (remaining == 0) {
      delete[] data;
      data = nullptr;
      capacity = 0;
      count = 0;
      return;
    }
    if (2L * remaining < capacity) {
      T* block = Allocate(remaining);
      CopyRows(block, data, index * width);
      CopyRows(block + index * width, data + (index + n) * width, (count - index - n) * width);
      delete[] data;
      data = block;
      capacity = remaining;
    } else {
      std::memmove(data + index * width, data + (index + n) * width, sizeof(T) * (count - index - n) * width);
    }
    count = remaining;
  }
  void RemoveElem(int index) { RemoveElems(index, 1); }

  bool GetElemData(int index, T* dst) const {
    if (index < 0 || index >= count) return false;
    CopyRows(dst, Elem(index), dataTypeCount);
    return true;
  }

  // Binary search of value in column (rows ascending in that column): true
  // with the position of an equal row, or false with the insertion position
  // (the first row greater than value).
  bool FindElemIndex(const T& value, int column, int& index) const {
    if (count == 0) {
      index = 0;
      return false;
    }
    int lo = 0, hi = count - 1;
    int mid = (lo + hi) / 2;
    for (;;) {
      const T& at = Elem(mid)[column];
      if (at == value) {
        index = mid;
        return true;
      }
      if (value > at) lo = mid + 1;
      else hi = mid - 1;
      if (hi < lo) {
        index = value > at ? mid + 1 : mid;
        return false;
      }
      mid = (lo + hi) / 2;
    }
  }

  // Reallocates to exactly n rows. False without change when n < count;
  // true without change when n == capacity; frees the storage (and returns
  // false) when n is 0.
  bool SetStorage(int n) {
    if (n < count) return false;
    if (n == capacity) return true;
    if (static_cast<long>(n) * dataTypeCount == 0) {
      delete[] data;
      data = nullptr;
      capacity = 0;
      return false;
    }
    T* block = Allocate(n);
    CopyRows(block, data, static_cast<long>(count) * dataTypeCount);
    delete[] data;
    data = block;
    capacity = n;
    return true;
  }

protected:
  T* Allocate(int rows) const { return new T[static_cast<size_t>(rows) * static_cast<size_t>(dataTypeCount)]; }
  static void CopyRows(T* dst, const T* src, long values) {
    if (values > 0) std::memcpy(dst, src, sizeof(T) * static_cast<size_t>(values));
  }
};
