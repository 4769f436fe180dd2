#pragma once
// The range and position of the window's progress bar Bar, kept by the engine
// (the window only shows them). Its minimum stays 0; a position above the
// maximum becomes the maximum, and a new maximum below the position pulls the
// position down. Every change is reported to the operator port.
#include "transfer/operator_port.h"

namespace carrelo {

class ProgressBar {
public:
    explicit ProgressBar(OperatorPort& port) : port_(&port) {}

    int maximum() const { return maximum_; }
    int position() const { return position_; }

    void setMaximum(int maximum);
    void setPosition(int position);
    void advance() { setPosition(position_ + 1); }
    void advanceBy(int rows) { setPosition(position_ + rows); }

private:
    OperatorPort* port_;
    int maximum_ = 100;  // the window's design-time range is 0..100
    int position_ = 0;
};

}  // namespace carrelo
