// qCTSingleton: one static instance pointer per T. Constructing an object publishes it (replacing
// any earlier one); destroying the published object withdraws it. Nothing is created, refused or
// owned here: the object lives wherever its owner put it.
#pragma once

template <class T, int N = 0>
class qCTSingleton
{
public:
    // The base part may be built before T's vtable is in place, so the downcast is plain
    // pointer arithmetic and must not be checked against the dynamic type.
    __attribute__((no_sanitize("vptr"))) qCTSingleton() { s_pInstance = static_cast<T*>(this); }
    __attribute__((no_sanitize("vptr"))) qCTSingleton(const qCTSingleton&) { s_pInstance = static_cast<T*>(this); }
    qCTSingleton& operator=(const qCTSingleton&) { return *this; }
    __attribute__((no_sanitize("vptr"))) ~qCTSingleton()
    {
        if (s_pInstance == static_cast<T*>(this))
            s_pInstance = nullptr;
    }

    __attribute__((no_sanitize("vptr"))) void SetInstance() { s_pInstance = static_cast<T*>(this); }
    __attribute__((no_sanitize("vptr"))) bool IsInstance() const { return s_pInstance == static_cast<const T*>(this); }

    static void ResetInstance() { s_pInstance = nullptr; }
    static T* GetInstance() { return s_pInstance; }
    static bool HasInstance() { return s_pInstance != nullptr; }
    static T** GetInstanceSlot() { return &s_pInstance; }

private:
    // Zero-initialised before any constructor runs.
    static inline T* s_pInstance = nullptr;
};
