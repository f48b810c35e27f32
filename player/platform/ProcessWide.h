#pragma once

namespace wavelux {

// One instance per interface serves the whole process: the real one unless a
// test has put another in its place. Each interface's source file defines its
// DefaultInstance. Main thread only.
template <class Interface> Interface& DefaultInstance();

template <class Interface> inline Interface* InstalledInstance = nullptr;

template <class Interface> Interface& Current() {
    Interface* installed = InstalledInstance<Interface>;
    return installed ? *installed : DefaultInstance<Interface>();
}

// Puts `replacement` in place for the lifetime of this object.
template <class Interface> class ScopedInstance {
public:
    explicit ScopedInstance(Interface& replacement)
        : previous_(InstalledInstance<Interface>) {
        InstalledInstance<Interface> = &replacement;
    }
    ~ScopedInstance() { InstalledInstance<Interface> = previous_; }
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

private:
    Interface* previous_;
};

} // namespace wavelux
