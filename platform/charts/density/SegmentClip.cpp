#include "platform/charts/density/SegmentClip.h"

#include <algorithm>
#include <cmath>

namespace {

// A number carried as the unevaluated sum of two doubles, the second far
// below the first's last place: about 106 bits where a double has 53. The
// crossing of a segment whose ends lie 1e15 pixels out is a difference of
// such ends, which a double alone gets wrong by a tenth of a pixel.
struct Wide {
    double High = 0;
    double Low = 0;
};

// a + b exactly (Knuth's two-sum).
Wide Sum(double a, double b) {
    const double sum = a + b;
    const double part = sum - a;
    return {sum, (a - (sum - part)) + (b - part)};
}

Wide Normalized(double high, double low) {
    return Sum(high, low);
}

Wide Times(Wide a, Wide b) {
    const double product = a.High * b.High;
    // The fused multiply-add gives the product's rounding error exactly.
    const double error = std::fma(a.High, b.High, -product);
    return Normalized(product, error + (a.High * b.Low + a.Low * b.High));
}

Wide Over(Wide a, Wide b) {
    const double first = a.High / b.High;
    const Wide back = Times({first, 0}, b);
    const Wide rest = Normalized(a.High - back.High, a.Low - back.Low);
    // a.High - back.High is exact: the two agree in their leading bits.
    return Normalized(first, (rest.High + rest.Low) / b.High);
}

double Plus(double a, Wide b) {
    const Wide sum = Sum(a, b.High);
    return sum.High + (sum.Low + b.Low);
}

// Where the line through from and to, taken as value = f(key), has `key`:
// from.value + (key - from.key) (to.value - from.value) / (to.key - from.key),
// every difference exact and the rest in wide precision.
double Crossing(double key, double fromKey, double fromValue, double toKey, double toValue) {
    const Wide along = Sum(key, -fromKey);
    const Wide rise = Sum(toValue, -fromValue);
    const Wide run = Sum(toKey, -fromKey);
    return Plus(fromValue, Over(Times(along, rise), run));
}

enum class Edge { None, Left, Right, Top, Bottom };

bool Inside(QPointF p, const QRectF& box) {
    return box.left() <= p.x() && p.x() <= box.right() && box.top() <= p.y() &&
           p.y() <= box.bottom();
}

// The point of segment a-b on `edge` of `box`, kept within the box: near a
// corner the edge found may be off by a rounding, which the clamp takes in.
QPointF OnEdge(QPointF a, QPointF b, Edge edge, const QRectF& box) {
    const auto across = [&](double x) {
        return QPointF(
            x, std::clamp(Crossing(x, a.x(), a.y(), b.x(), b.y()), box.top(), box.bottom()));
    };
    const auto along = [&](double y) {
        return QPointF(std::clamp(Crossing(y, a.y(), a.x(), b.y(), b.x()), box.left(), box.right()),
                       y);
    };
    switch (edge) {
    case Edge::Left:
        return across(box.left());
    case Edge::Right:
        return across(box.right());
    case Edge::Top:
        return along(box.top());
    case Edge::Bottom:
        return along(box.bottom());
    case Edge::None:
        break;
    }
    return a;
}

} // namespace

std::optional<std::pair<QPointF, QPointF>> ClipSegment(QPointF a, QPointF b, const QRectF& box) {
    if (Inside(a, box) && Inside(b, box)) {
        return std::pair{a, b};
    }
    // Liang-Barsky, only to tell where the segment enters and leaves the box:
    // the parameters choose the edges, and the points on them are worked out
    // from the ends themselves.
    double t0 = 0;
    double t1 = 1;
    Edge enters = Edge::None;
    Edge leaves = Edge::None;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const auto limit = [&](double p, double q, Edge edge) {
        if (p == 0) {
            return q >= 0;
        }
        const double t = q / p;
        if (p < 0) {
            if (t > t1) {
                return false;
            }
            if (t > t0) {
                t0 = t;
                enters = edge;
            }
        } else {
            if (t < t0) {
                return false;
            }
            if (t < t1) {
                t1 = t;
                leaves = edge;
            }
        }
        return true;
    };
    if (!limit(-dx, a.x() - box.left(), Edge::Left) ||
        !limit(dx, box.right() - a.x(), Edge::Right) || !limit(-dy, a.y() - box.top(), Edge::Top) ||
        !limit(dy, box.bottom() - a.y(), Edge::Bottom)) {
        return std::nullopt;
    }
    return std::pair{OnEdge(a, b, enters, box),
                     leaves == Edge::None ? b : OnEdge(a, b, leaves, box)};
}
