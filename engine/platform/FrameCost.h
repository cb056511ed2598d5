#pragma once
// What one frame of the Runtime cost, in seconds of real time: steps 1-5 (events, input, the
// behaviours' Start/Update/LateUpdate, destruction), step 6 (the canvas rebuild) and step 7
// (drawing, when the backend drew).
namespace engine {

struct FrameCost {
    double Update = 0;
    double Rebuild = 0;
    double Draw = 0;
    double Total() const { return Update + Rebuild + Draw; }
};

} // namespace engine
