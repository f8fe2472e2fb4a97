/*
 * Builds the tool's X, Y, Z positions after each block, using the same block reading as the
 * program facts. It then draws them projected onto one plane as an SVG path. Point picks a plane's
 * coordinate pair, and Bounds gives the box that the writer turns into the viewBox.
 */
#include "core/document/toolpath.h"

#include <algorithm>
#include <vector>

#include "core/document/program_facts.h"
#include "core/formats/code_file.h"
#include "core/formats/line_sink.h"

namespace vektrum::inline core::inline document {

// Only all upper case or all lower case is accepted, so "Xy" gives no plane.
std::optional<Plane> ParsePlane(std::string_view s) {
    if (s == "XY" || s == "xy") return Plane::XY;
    if (s == "XZ" || s == "xz") return Plane::XZ;
    if (s == "YZ" || s == "yz") return Plane::YZ;
    return std::nullopt;
}

Toolpath::Toolpath(std::string_view text, AxisSet axes) {
    const BlockLayout layout = LayoutOf(text);
    // Fresh memory for a million points: faulted 4 KiB at a time it costs more than the pass.
    for (std::vector<std::int64_t>* a : {&x_, &y_, &z_}) detail::ReserveLarge(*a, layout.count + 1);
    std::int64_t x = 0, y = 0, z = 0;
    for (std::size_t i = 0; i < layout.count; ++i) {
        const BlockMotion b = ReadBlockMotion(text, layout.BlockStart(i), axes);
        // A and B are not tracked. Each point is the position after all of the block's runs, and
        // the start at 0 gets no point of its own.
        x += b.move[0] * b.runs;
        y += b.move[1] * b.runs;
        z += b.move[2] * b.runs;
        x_.push_back(x);
        y_.push_back(y);
        z_.push_back(z);
    }
}

PlanePoint Toolpath::Point(std::size_t i, Plane plane) const {
    switch (plane) {
        case Plane::XY:
            return {x_[i], y_[i]};
        case Plane::XZ:
            return {x_[i], z_[i]};
        case Plane::YZ:
            return {y_[i], z_[i]};
    }
    return {};
}

PlaneBounds Toolpath::Bounds(Plane plane) const {
    const std::span<const std::int64_t> us = Us(plane), vs = Vs(plane);
    // Minimum and maximum are taken per coordinate, so the two corners need not be points of the
    // path.
    const auto [umin, umax] = std::minmax_element(us.begin(), us.end());
    const auto [vmin, vmax] = std::minmax_element(vs.begin(), vs.end());
    return {{*umin, *vmin}, {*umax, *vmax}};
}

std::string WriteToolpathSvg(const Toolpath& path, Plane plane) {
    const PlaneBounds b = path.Bounds(plane);
    // At least 1, so a path that lies along a single line still gets a view box of non-zero size.
    const std::int64_t w = std::max<std::int64_t>(1, b.max.u - b.min.u);
    const std::int64_t h = std::max<std::int64_t>(1, b.max.v - b.min.v);
    // Example: w 1000 and h 400 give a margin of 20 and a view box of 1040 by 440.
    const std::int64_t margin = std::max<std::int64_t>(1, std::max(w, h) / 50);
    std::string out;
    out.reserve(200 + path.pointCount() * 16);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // v is negated because y grows downward in SVG, so the box's top edge is at -max.v.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + std::to_string(b.min.u - margin) + " " +
           std::to_string(-b.max.v - margin) + " " + std::to_string(w + 2 * margin) + " " +
           std::to_string(h + 2 * margin) + "\">\n";
    out +=
        "<path fill=\"none\" stroke=\"black\" stroke-width=\"1\" vector-effect=\"non-scaling-stroke\" d=\"";
    for (std::size_t i = 0; i < path.pointCount(); ++i) {
        const PlanePoint p = path.Point(i, plane);
        out += i == 0 ? 'M' : 'L';
        out += std::to_string(p.u);
        out += ' ';
        out += std::to_string(-p.v);
    }
    out += "\"/>\n</svg>\n";
    return out;
}

}  // namespace vektrum::inline core::inline document
