// The drawn single-cycle shape of an envelope morph, an LFO curve or a performer step: a name and
// 512 points, normally in [-1, 1]. The shape lists of the table archive own their records for the
// life of the program; the standard LFO shapes are built here in code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION {

struct MotionShape {
    static constexpr int32_t pointCount = 512;

    std::string name;
    float points[pointCount] = {};

    // A display version of the shape in n values: each value is the middle of the minimum and the
    // maximum of the points that fall into its bin. Values past the last bin take the last point.
    void resampleTo(std::vector<float>& out, int32_t n) const;
};

// The four shapes in front of the loaded LFO shapes, in list order.
std::unique_ptr<MotionShape> makeStandardSineShape();
std::unique_ptr<MotionShape> makeStandardDeclineShape();
std::unique_ptr<MotionShape> makeStandardSquareShape();
std::unique_ptr<MotionShape> makeStandardTriangleShape();

} // namespace OV::HALVION
