// Common base of every container of the utility library.
#pragma once

// Abstract so that only the concrete containers are ever made; the destructor is its one operation.
class CCollection {
public:
    virtual ~CCollection() = 0;

protected:
    CCollection() = default;
    CCollection(const CCollection&) = default;
    CCollection& operator=(const CCollection&) = default;
};

inline CCollection::~CCollection() = default;
