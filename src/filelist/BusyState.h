#pragma once

// Whether the window is busy: a run waiting for its converter, or a folder being searched.
// While it is, removing, moving and clearing entries do nothing, and the window shows that it
// is busy. Whoever makes it busy puts back the state it found.
class BusyState {
public:
    virtual ~BusyState() = default;
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
};
