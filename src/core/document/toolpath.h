// The path of the running position: one point before the first block (0, 0, 0) and one after
// each block (p + 1 runs of a block lie on one line, so its end point is enough), on X, Y and
// Z. A plot shows it in one plane; the SVG writer draws it as one path element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/program_text.h"

namespace vektrum::inline core::inline document {

enum class Plane { XY, XZ, YZ };

// "XY", "XZ", "YZ"; nullopt for anything else (lower case accepted).
std::optional<Plane> ParsePlane(std::string_view s);

struct PlanePoint {
    std::int64_t u = 0;  // the plane's first axis (X, X, Y)
    std::int64_t v = 0;  // its second (Y, Z, Z)
    bool operator==(const PlanePoint&) const = default;
};

struct PlaneBounds {
    PlanePoint min, max;
};

class Toolpath {
public:
    Toolpath() = default;
    // One pass over the program text.
    Toolpath(std::string_view text, AxisSet axes);

    std::size_t blockCount() const { return x_.size() - 1; }
    // blockCount() + 1 points: point 0 is the start, point i + 1 the position after block i.
    std::size_t pointCount() const { return x_.size(); }
    PlanePoint Point(std::size_t i, Plane plane) const;
    // The plane's first and second coordinate of every point, for a pass over all of them.
    std::span<const std::int64_t> Us(Plane plane) const { return plane == Plane::YZ ? y_ : x_; }
    std::span<const std::int64_t> Vs(Plane plane) const { return plane == Plane::XY ? y_ : z_; }
    // The smallest box around every point (the start included).
    PlaneBounds Bounds(Plane plane) const;

private:
    std::vector<std::int64_t> x_{0}, y_{0}, z_{0};
};

// An SVG image of the path in `plane`: one <path> through every point, the plane's second
// axis pointing up (SVG's y is its negation).
std::string WriteToolpathSvg(const Toolpath& path, Plane plane);

}  // namespace vektrum::inline core::inline document
