#pragma once

// The window's pointer shape doubles as its busy flag: while it is Busy, removing and clearing
// list entries do nothing and the hover handlers leave it alone.
namespace PointerCode {
constexpr int Default = 0;
constexpr int Busy = 11;
constexpr int Custom = 99;
} // namespace PointerCode

class MousePointerOwner {
public:
    virtual ~MousePointerOwner() = default;
    virtual int mousePointer() const = 0;
    virtual void setMousePointer(int code) = 0;
    bool isBusy() const { return mousePointer() == PointerCode::Busy; }
};
