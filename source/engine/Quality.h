#pragma once

namespace zr
{
// How the band curves are kept clean of aliasing: "Standard" runs the whole path at
// four times the host rate; "High" adds anti-aliasing around each band's curve, at
// the cost of CPU and a little more latency.
enum class Quality
{
    standard,
    high
};
} // namespace zr
