#pragma once
// The busy pointer while the run connects, executes and commits, lifted
// while the operator has to answer a box or a dialog.
namespace carrelo {

class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Restores the ordinary pointer for its lifetime when a busy pointer is up.
class PointerForOperator {
public:
    PointerForOperator();
    ~PointerForOperator();
    PointerForOperator(const PointerForOperator&) = delete;
    PointerForOperator& operator=(const PointerForOperator&) = delete;

private:
    bool lifted_ = false;
};

}  // namespace carrelo
