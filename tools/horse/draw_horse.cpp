// Draws the status icon's horse: one standing frame, an eight-frame trot and an eight-frame
// gallop, each a 48 × 48 black silhouette on a transparent background, plus a contact sheet
// for looking at them; and the application icon, the same horse galloping on a tile, at each
// size of the bundle's .icns.
//
// The horse is a handful of parametric shapes (ellipses, tapered capsules, polygons) placed
// by a pose: body position, pitch and stretch, neck, head, ear and tail angles, and the joint
// angles of each leg (forearm or gaskin, cannon, pastern). A hoof on the ground is placed
// where the stride puts it and the knee or hock is solved from there; a hoof in the air
// follows joint angles that blend from its liftoff pose to its touchdown pose with a flexion
// laid over them. Shapes are rasterised with 16 × 16 supersampling; the alpha channel carries
// the coverage, the colour is black everywhere.
//
// Usage: draw_horse RESOURCE_DIR [CONTACT_SHEET.png]
//        draw_horse --icon ICON_DIR [ICON_SHEET.png]
// The first writes RESOURCE_DIR/horse_00.png … horse_16.png and prints one line per frame with
// its extent and coverage; the second writes ICON_DIR/icon_16.png … icon_1024.png.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 48;
constexpr int kSamples = 16;
constexpr double kGround = 46.0;
constexpr double kPi = std::numbers::pi;

constexpr double radians(double degrees) { return degrees * kPi / 180.0; }

struct Vec {
  double x = 0;
  double y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double length(Vec a) { return std::sqrt(dot(a, a)); }
Vec unit(Vec a) { return a * (1.0 / length(a)); }

// Image coordinates have y pointing down, so a positive angle turns +x towards +y: clockwise
// on screen.
Vec rotate(Vec v, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A unit vector at `angle` below the horizontal, pointing forward (towards +x).
Vec heading(double angle) { return {std::cos(angle), std::sin(angle)}; }

double lerp(double a, double b, double t) { return a + (b - a) * t; }
double smooth(double t) { return t * t * (3 - 2 * t); }
double fract(double t) { return t - std::floor(t); }

struct Ellipse {
  Vec centre;
  double rx, ry, angle;
};

// A segment swept by a disc whose radius changes linearly from ra to rb.
struct Capsule {
  Vec a, b;
  double ra, rb;
};

struct Polygon {
  std::vector<Vec> points;
};

struct Box {
  double x0, y0, x1, y1;
  bool holds(Vec p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

class Scene {
 public:
  void add(const Ellipse& e) {
    const double r = std::max(e.rx, e.ry);
    ellipses_.push_back({e, {e.centre.x - r, e.centre.y - r, e.centre.x + r, e.centre.y + r}});
  }
  void add(const Capsule& c) {
    const double r = std::max(c.ra, c.rb);
    capsules_.push_back({c,
                         {std::min(c.a.x, c.b.x) - r, std::min(c.a.y, c.b.y) - r, std::max(c.a.x, c.b.x) + r,
                          std::max(c.a.y, c.b.y) + r}});
  }
  void add(const Polygon& p) {
    Box box{1e9, 1e9, -1e9, -1e9};
    for (const Vec& v : p.points) {
      box = {std::min(box.x0, v.x), std::min(box.y0, v.y), std::max(box.x1, v.x), std::max(box.y1, v.y)};
    }
    polygons_.push_back({p, box});
  }

  bool covers(Vec p) const {
    // Hooves stand on the ground line: nothing reaches below it.
    if (p.y > kGround) return false;
    for (const auto& [e, box] : ellipses_) {
      if (!box.holds(p)) continue;
      const Vec q = rotate(p - e.centre, -e.angle);
      if ((q.x * q.x) / (e.rx * e.rx) + (q.y * q.y) / (e.ry * e.ry) <= 1.0) return true;
    }
    for (const auto& [c, box] : capsules_) {
      if (!box.holds(p)) continue;
      const Vec ab = c.b - c.a;
      const double t = std::clamp(dot(p - c.a, ab) / std::max(dot(ab, ab), 1e-12), 0.0, 1.0);
      if (length(p - (c.a + ab * t)) <= lerp(c.ra, c.rb, t)) return true;
    }
    for (const auto& [poly, box] : polygons_) {
      if (!box.holds(p)) continue;
      bool inside = false;
      const auto& v = poly.points;
      for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
          inside = !inside;
        }
      }
      if (inside) return true;
    }
    return false;
  }

 private:
  template <class S>
  struct Placed {
    S shape;
    Box box;
  };
  std::vector<Placed<Ellipse>> ellipses_;
  std::vector<Placed<Capsule>> capsules_;
  std::vector<Placed<Polygon>> polygons_;
};

// The horse is modelled a little larger than it is drawn; it shrinks towards the middle of
// the ground line, so the hooves stay on it.
constexpr double kModelScale = 0.93;

// Whether the scene covers canvas point `p` before any shift.
bool covers(const Scene& scene, Vec p) {
  const Vec anchor{kSize / 2.0, kGround};
  return scene.covers(anchor + (p - anchor) * (1 / kModelScale));
}

/// Coverage of each pixel of a kSize × kSize canvas, 0 to 255, row by row, with the scene
/// scaled by kModelScale and moved `shift` pixels to the right.
std::vector<unsigned char> rasterise(const Scene& scene, double shift) {
  std::vector<unsigned char> alpha(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          if (covers(scene, {x + (sx + 0.5) / kSamples - shift, y + (sy + 0.5) / kSamples})) ++hits;
        }
      }
      alpha[y * kSize + x] = static_cast<unsigned char>((hits * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
    }
  }
  return alpha;
}

// ---------------------------------------------------------------------------------------------
// The horse

enum LegId { kNearFore, kFarFore, kNearHind, kFarHind };

// Directions of a leg's three segments, radians from straight down, positive forward.
struct LegPose {
  double upper = 0;    // forearm or gaskin
  double lower = 0;    // cannon
  double pastern = 0;  // pastern and hoof
  bool planted = false;
};

struct Pose {
  Vec centre;            // canvas position of the barrel's centre
  double pitch = 0;      // radians; positive lifts the forehand
  double stretch = 0;    // extra length between forehand and hindquarters, pixels
  double neck = 0;       // neck angle above the horizontal, radians
  double head = 0;       // face angle below the horizontal, radians
  double ears = 0;       // ear tilt, radians; positive lays them back
  double tail = 0;       // angle of the tail's root below the horizontal, pointing back, radians
  double tail_bend = 0;  // extra downward turn per tail segment, radians
  double tail_wave = 0;  // phase of the wave running down the tail, radians
  double tail_wave_amp = 0;
  double tail_length = 1.0;
  std::array<LegPose, 4> legs;
};

// Body-local anchors (pixels from the barrel's centre, before pitch).
constexpr Vec kForeRoot{8.2, 2.6};
constexpr Vec kHindRoot{-8.4, 1.4};
constexpr double kForeUpper = 9.4;
constexpr double kForeLower = 7.8;
constexpr double kHindUpper = 10.8;
constexpr double kHindLower = 8.2;
constexpr double kPasternLength = 2.6;
constexpr double kHoofRadius = 1.35;

struct BodyFrame {
  Vec centre;
  double pitch;
  double stretch;
  Vec fore(Vec local) const { return to_canvas({local.x + stretch / 2, local.y}); }
  Vec hind(Vec local) const { return to_canvas({local.x - stretch / 2, local.y}); }
  Vec to_canvas(Vec local) const { return centre + rotate(local, -pitch); }
};

Vec fore_root(const Pose& pose) { return BodyFrame{pose.centre, pose.pitch, pose.stretch}.fore(kForeRoot); }
Vec hind_root(const Pose& pose) { return BodyFrame{pose.centre, pose.pitch, pose.stretch}.hind(kHindRoot); }

Vec down_at(double angle) { return {std::sin(angle), std::cos(angle)}; }

// Places the middle joint of a two-segment limb from `root` to `end`. `bend` is +1 when the
// joint points backwards (hock), -1 when it points forwards (knee).
Vec solve_joint(Vec root, Vec end, double upper, double lower, double bend) {
  const Vec to_end = end - root;
  const double d = std::clamp(length(to_end), std::abs(upper - lower) + 1e-6, upper + lower - 1e-6);
  const double cos_a = (upper * upper + d * d - lower * lower) / (2 * upper * d);
  const double a = std::acos(std::clamp(cos_a, -1.0, 1.0));
  return root + rotate(unit(to_end), bend * a) * upper;
}

double direction(Vec from, Vec to) { return std::atan2(to.x - from.x, to.y - from.y); }

// How far below the ground line a planted toe is placed, so that the hoof's flat sole is cut
// by the ground line rather than resting on its round end.
constexpr double kPlantDepth = 0.3;
constexpr double kForePastern = radians(38);
constexpr double kHindPastern = radians(32);

// The leg from `root` with its toe on the ground at x = `toe_x`.
LegPose plant(Vec root, double toe_x, bool fore) {
  const double pastern = fore ? kForePastern : kHindPastern;
  const Vec fetlock = Vec{toe_x, kGround + kPlantDepth} - down_at(pastern) * kPasternLength;
  const double upper = fore ? kForeUpper : kHindUpper;
  const double lower = fore ? kForeLower : kHindLower;
  const Vec joint = solve_joint(root, fetlock, upper, lower, fore ? -1.0 : +1.0);
  return {direction(root, joint), direction(joint, fetlock), pastern, true};
}

struct Leg {
  Vec root, joint, fetlock, toe;
};

Leg place(Vec root, const LegPose& pose, bool fore) {
  Leg leg{root, {}, {}, {}};
  leg.joint = root + down_at(pose.upper) * (fore ? kForeUpper : kHindUpper);
  leg.fetlock = leg.joint + down_at(pose.lower) * (fore ? kForeLower : kHindLower);
  leg.toe = leg.fetlock + down_at(pose.pastern) * kPasternLength;
  return leg;
}

// The legs on the far side are drawn a little slimmer: a hint of depth, and what tells the
// two halves of a trot apart in a silhouette.
constexpr double kFarSideBuild = 0.85;

void add_leg(Scene& scene, Vec root, const LegPose& pose, bool fore, double build) {
  const Leg leg = place(root, pose, fore);
  if (fore) {
    scene.add(Capsule{leg.root, leg.joint, 2.6 * build, 1.3 * build});
    scene.add(Capsule{leg.joint, leg.fetlock, 1.2 * build, 1.0 * build});
  } else {
    scene.add(Capsule{leg.root, leg.joint, 2.8 * build, 1.3 * build});
    scene.add(Capsule{leg.joint, leg.fetlock, 1.15 * build, 1.0 * build});
  }
  scene.add(Capsule{leg.fetlock, leg.toe, 1.05 * build, kHoofRadius * build});
}

Scene draw(const Pose& pose) {
  Scene scene;
  const BodyFrame body{pose.centre, pose.pitch, pose.stretch};

  add_leg(scene, fore_root(pose), pose.legs[kNearFore], true, 1.0);
  add_leg(scene, fore_root(pose), pose.legs[kFarFore], true, kFarSideBuild);
  add_leg(scene, hind_root(pose), pose.legs[kNearHind], false, 1.0);
  add_leg(scene, hind_root(pose), pose.legs[kFarHind], false, kFarSideBuild);

  // Barrel, hindquarters and chest.
  scene.add(Ellipse{body.to_canvas({0, 0}), 10.5 + pose.stretch / 2, 5.8, -pose.pitch});
  scene.add(Ellipse{body.hind({-7.6, -0.6}), 6.4, 6.0, -pose.pitch + radians(-10)});
  scene.add(Ellipse{body.fore({8.0, -0.2}), 5.0, 6.2, -pose.pitch + radians(15)});

  // Neck: a polygon in a frame along the neck, u forward along it, w towards the throat.
  const Vec neck_base = body.fore({7.5, -3.5});
  const double neck_angle = pose.neck + pose.pitch;
  const Vec u = heading(-neck_angle);
  const Vec w = rotate(u, kPi / 2);
  auto neck_point = [&](double along, double across) { return neck_base + u * along + w * across; };
  scene.add(Polygon{{neck_point(-6.0, -2.8), neck_point(-1.0, -4.4), neck_point(4.0, -4.4), neck_point(8.5, -3.4),
                     neck_point(11.8, -2.0), neck_point(12.0, 2.0), neck_point(8.0, 3.0), neck_point(3.0, 4.6),
                     neck_point(-2.0, 7.0), neck_point(-6.0, 4.0)}});

  // Head: a wedge from the poll, deep at the cheek, narrowing to the muzzle. Frame: h along
  // the face towards the nose, j towards the jaw.
  const Vec poll = neck_point(11.6, -1.0);
  const double face_angle = pose.head + pose.pitch * 0.5;
  const Vec h = heading(face_angle);
  const Vec j = rotate(h, kPi / 2);
  auto head_point = [&](double along, double across) { return poll + h * along + j * across; };
  scene.add(Polygon{{head_point(-0.8, -1.3), head_point(4.5, -1.8), head_point(9.5, -1.5), head_point(11.8, -1.0),
                     head_point(12.5, 0.3), head_point(12.3, 1.8), head_point(11.0, 2.6), head_point(9.0, 2.3),
                     head_point(6.0, 3.4), head_point(3.5, 4.8), head_point(1.2, 5.0), head_point(-1.0, 3.6)}});
  scene.add(Ellipse{head_point(2.4, 2.4), 2.8, 2.5, face_angle});
  scene.add(Capsule{head_point(11.2, -0.2), head_point(11.4, 1.4), 1.25, 1.25});

  // Ears: two narrow leaves standing up from the poll.
  const Vec up = j * -1.0;
  for (int i = 0; i < 2; ++i) {
    const Vec base = head_point(i == 0 ? 0.9 : -0.5, -0.7);
    const Vec tip = base + rotate(up, -pose.ears + (i == 0 ? radians(5) : radians(-15))) * 3.9;
    const Vec side = rotate(unit(tip - base), kPi / 2) * 0.8;
    scene.add(Polygon{{base - side, base + (tip - base) * 0.55 - side * 0.9, tip,
                       base + (tip - base) * 0.55 + side * 1.05, base + side}});
  }

  // Tail: a chain of tapered capsules from the dock, thin at the root, full in the hair, then
  // coming to a point.
  const Vec dock = body.hind({-12.6, -4.3});
  Vec p = dock;
  constexpr int kTailSegments = 9;
  const double segment = 1.9 * pose.tail_length;
  for (int i = 0; i < kTailSegments; ++i) {
    const double s0 = static_cast<double>(i) / kTailSegments;
    const double s1 = static_cast<double>(i + 1) / kTailSegments;
    // The wave grows towards the tip, the way loose hair lags behind the dock.
    const double angle =
        pose.tail + pose.pitch + pose.tail_bend * i + pose.tail_wave_amp * s0 * std::sin(pose.tail_wave - 2.5 * s0);
    const Vec next = p + Vec{-std::cos(angle), std::sin(angle)} * segment;
    auto radius = [](double s) { return 1.2 + 1.6 * std::sin(kPi * std::pow(s, 0.7)) - 0.95 * s; };
    scene.add(Capsule{p, next, radius(s0), radius(s1)});
    p = next;
  }
  return scene;
}

// ---------------------------------------------------------------------------------------------
// Gaits

// A smooth rise from 0 to 1 over [rise_from, rise_to] and a fall back over [fall_from, fall_to].
struct Envelope {
  double rise_from, rise_to, fall_from, fall_to;
  double at(double s) const {
    auto ramp = [](double x, double from, double to) { return smooth(std::clamp((x - from) / (to - from), 0.0, 1.0)); };
    return ramp(s, rise_from, rise_to) * (1 - ramp(s, fall_from, fall_to));
  }
};

struct Stride {
  double touchdown;  // toe x relative to the leg's root at touchdown
  double liftoff;    // toe x relative to the leg's root at liftoff
  double duty;       // fraction of the cycle with the hoof on the ground
  double swing;      // at full flexion, how far the upper segment turns forward, radians
  double flex;       // ... how far the cannon turns from the upper segment's line, radians
  double fold;       // ... how far the hoof folds back from the cannon's line, radians
  Envelope flexion;  // how the flexion comes and goes over the swing (0 to 1)
  double reach = 0;  // a turn of the whole leg, forward when positive, radians
  Envelope reaching{0, 0.5, 0.5, 1};
};

// The leg rooted at `root` at `phase` of its cycle, 0 being the touchdown. On the ground the
// toe slides back under the moving horse; in the air the joint angles blend from the liftoff
// pose to the touchdown pose, with a flexion and a reach laid over them.
LegPose step(Vec root, const Stride& stride, double phase, bool fore) {
  if (phase < stride.duty) {
    return plant(root, root.x + lerp(stride.touchdown, stride.liftoff, phase / stride.duty), fore);
  }
  const double s = (phase - stride.duty) / (1 - stride.duty);
  const LegPose from = plant(root, root.x + stride.liftoff, fore);
  const LegPose to = plant(root, root.x + stride.touchdown, fore);
  const double e = smooth(s);
  const double flex = stride.flexion.at(s);
  const double reach = stride.reach * stride.reaching.at(s);
  LegPose leg;
  leg.upper = lerp(from.upper, to.upper, e) + stride.swing * flex + reach;
  leg.lower = lerp(from.lower - from.upper, to.lower - to.upper, e) + stride.flex * flex + leg.upper;
  leg.pastern = lerp(from.pastern - from.lower, to.pastern - to.lower, e) - stride.fold * flex + leg.lower;
  return leg;
}

Pose standing() {
  Pose pose;
  pose.centre = {23.2, 24.4};
  pose.neck = radians(48);
  pose.head = radians(60);
  pose.tail = radians(48);
  pose.tail_bend = radians(5);
  const Vec fore = fore_root(pose);
  const Vec hind = hind_root(pose);
  pose.legs[kNearFore] = plant(fore, fore.x + 2.6, true);
  pose.legs[kFarFore] = plant(fore, fore.x - 0.6, true);
  pose.legs[kNearHind] = plant(hind, hind.x - 1.6, false);
  pose.legs[kFarHind] = plant(hind, hind.x + 1.6, false);
  return pose;
}

// t in [0, 1): one trot stride. The near fore and far hind move together, then the other
// diagonal half a cycle later.
Pose trot(double t) {
  Pose pose;
  const double duty = 0.38;
  // The body is lowest in mid-stance of each diagonal and rises in the moment of suspension.
  const double bob = std::cos(4 * kPi * (t - duty / 2));
  pose.centre = {23.0, 24.8 + 0.8 * bob};
  pose.pitch = radians(1.0) * std::sin(4 * kPi * t);
  pose.neck = radians(47 - 2.0 * bob);
  pose.head = radians(58 + 2.0 * bob);
  pose.ears = radians(4);
  pose.tail = radians(24 + 3 * bob);
  pose.tail_bend = radians(6);
  // The tail swings from side to side once a stride.
  pose.tail_wave = 2 * kPi * t;
  pose.tail_wave_amp = radians(6);
  const Vec fore = fore_root(pose);
  const Vec hind = hind_root(pose);
  const Stride fore_stride{.touchdown = 4.8,
                           .liftoff = -4.4,
                           .duty = duty,
                           .swing = radians(50),
                           .flex = radians(-90),
                           .fold = radians(20),
                           .flexion = {0, 0.3, 0.5, 0.9}};
  const Stride hind_stride{.touchdown = 3.6,
                           .liftoff = -5.4,
                           .duty = duty,
                           .swing = radians(-20),
                           .flex = radians(50),
                           .fold = radians(15),
                           .flexion = {0, 0.35, 0.5, 0.95}};
  pose.legs[kNearFore] = step(fore, fore_stride, fract(t), true);
  pose.legs[kFarHind] = step(hind, hind_stride, fract(t), false);
  pose.legs[kFarFore] = step(fore, fore_stride, fract(t + 0.5), true);
  pose.legs[kNearHind] = step(hind, hind_stride, fract(t + 0.5), false);
  return pose;
}

// t in [0, 1): one gallop stride on the near lead. Four beats: far hind, near hind, far fore,
// near fore; then all four hooves gathered under the body in the air.
Pose gallop(double t) {
  Pose pose;
  const double duty = 0.3;
  const double far_hind = 0.0;
  const double near_hind = 0.10;
  const double far_fore = 0.30;
  const double near_fore = 0.40;
  // Forehand high as the hinds land, low while the fores carry the weight.
  const double rock = std::cos(2 * kPi * (t - 0.08));
  // Lowest in the middle of the support, highest in the air.
  const double rise = std::cos(2 * kPi * (t - 0.85));
  // Stretched as the hinds push off and the fores reach, gathered in the air.
  const double stretch = std::cos(2 * kPi * (t - 0.32));
  pose.centre = {22.0, 26.0 - 1.3 * rise};
  pose.pitch = radians(9.0) * rock;
  pose.stretch = 1.6 * stretch;
  pose.neck = radians(44 + 7 * rock);
  pose.head = radians(52 + 6 * std::cos(2 * kPi * (t - 0.6)));
  pose.ears = radians(40);
  pose.tail = radians(30 - 8 * std::cos(2 * kPi * (t - 0.2)));
  pose.tail_bend = radians(2.5);
  pose.tail_wave = 2 * kPi * t;
  pose.tail_wave_amp = radians(25);
  pose.tail_length = 0.78;
  const Vec fore = fore_root(pose);
  const Vec hind = hind_root(pose);
  // The fores fold up tight early in the swing, then open and reach forward to land; the
  // hinds first push out behind, then fold and come forward under the belly.
  const Stride fore_stride{.touchdown = 9.0,
                           .liftoff = -7.0,
                           .duty = duty,
                           .swing = radians(55),
                           .flex = radians(-135),
                           .fold = radians(20),
                           .flexion = {0, 0.2, 0.45, 0.8},
                           .reach = radians(20),
                           .reaching = {0.5, 0.75, 0.85, 1.0}};
  const Stride hind_stride{.touchdown = 8.5,
                           .liftoff = -7.5,
                           .duty = duty,
                           .swing = radians(-15),
                           .flex = radians(55),
                           .fold = radians(20),
                           .flexion = {0.15, 0.5, 0.6, 0.95},
                           .reach = radians(-18),
                           .reaching = {0, 0.12, 0.2, 0.5}};
  pose.legs[kFarHind] = step(hind, hind_stride, fract(t - far_hind), false);
  pose.legs[kNearHind] = step(hind, hind_stride, fract(t - near_hind), false);
  pose.legs[kFarFore] = step(fore, fore_stride, fract(t - far_fore), true);
  pose.legs[kNearFore] = step(fore, fore_stride, fract(t - near_fore), true);
  return pose;
}

// ---------------------------------------------------------------------------------------------
// Output

bool write_png(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "draw_horse: cannot write %s: %s\n", path.c_str(), image.message);
    return false;
  }
  return true;
}

std::vector<unsigned char> silhouette_rgba(const std::vector<unsigned char>& alpha) {
  std::vector<unsigned char> rgba(alpha.size() * 4, 0);
  for (std::size_t i = 0; i < alpha.size(); ++i) rgba[i * 4 + 3] = alpha[i];
  return rgba;
}

// A 5 × 7 font for the contact sheet's labels; characters it lacks are left blank.
struct Glyph {
  char c;
  std::array<const char*, 7> rows;
};

// clang-format off
constexpr std::array<Glyph, 12> kFont{{
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ### "}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ### ", "#   #", "#    ", " ### ", "    #", "#   #", " ### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
}};
// clang-format on

struct Sheet {
  int width, height;
  std::vector<unsigned char> rgb;

  void fill(int x0, int y0, int w, int h, unsigned char v) {
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x)
        for (int c = 0; c < 3; ++c) rgb[(y * width + x) * 3 + c] = v;
  }
  void text(int x, int y, const std::string& s, int scale) {
    for (char c : s) {
      for (const Glyph& g : kFont) {
        if (g.c != c) continue;
        for (int gy = 0; gy < 7; ++gy)
          for (int gx = 0; gx < 5; ++gx)
            if (g.rows[gy][gx] == '#') fill(x + gx * scale, y + gy * scale, scale, scale, 40);
      }
      x += 6 * scale;
    }
  }
  // Composites a black image of coverage `alpha` (size n × n) enlarged by `scale`.
  void place(int x0, int y0, const std::vector<unsigned char>& alpha, int n, int scale) {
    fill(x0 - 1, y0 - 1, n * scale + 2, n * scale + 2, 190);
    fill(x0, y0, n * scale, n * scale, 236);
    for (int y = 0; y < n * scale; ++y)
      for (int x = 0; x < n * scale; ++x) {
        const int a = alpha[(y / scale) * n + x / scale];
        const auto v = static_cast<unsigned char>(236 * (255 - a) / 255);
        for (int c = 0; c < 3; ++c) rgb[((y0 + y) * width + x0 + x) * 3 + c] = v;
      }
  }
};

// Halves an n × n coverage map with a box filter, as the menu bar does at one pixel per point.
std::vector<unsigned char> halve(const std::vector<unsigned char>& alpha, int n) {
  const int m = n / 2;
  std::vector<unsigned char> out(m * m);
  for (int y = 0; y < m; ++y)
    for (int x = 0; x < m; ++x) {
      const int sum = alpha[(2 * y) * n + 2 * x] + alpha[(2 * y) * n + 2 * x + 1] + alpha[(2 * y + 1) * n + 2 * x] +
                      alpha[(2 * y + 1) * n + 2 * x + 1];
      out[y * m + x] = static_cast<unsigned char>((sum + 2) / 4);
    }
  return out;
}

bool write_sheet(const std::string& path, const std::vector<std::vector<unsigned char>>& frames) {
  constexpr int kScale = 4;
  constexpr int kCell = kSize * kScale + 12;
  constexpr int kLabel = 150;
  constexpr int kSmallCell = kSize * 2 + 12;
  Sheet sheet{kLabel + 8 * kCell + 12, 0, {}};
  sheet.height = 12 + 3 * kCell + 2 * kSmallCell + 2 * (kSize + 12) + 12;
  sheet.rgb.assign(static_cast<std::size_t>(sheet.width * sheet.height * 3), 250);

  int y = 12;
  const std::array<std::string, 3> names{"STAND", "TROT", "GALLOP"};
  for (int row = 0; row < 3; ++row) {
    sheet.text(12, y + 8, names[row], 3);
    const int first = row == 0 ? 0 : 1 + (row - 1) * 8;
    const int count = row == 0 ? 1 : 8;
    for (int i = 0; i < count; ++i) sheet.place(kLabel + i * kCell, y, frames[first + i], kSize, kScale);
    if (row == 0) {
      // The standing horse at its real sizes too, 48 and 24 pixels.
      sheet.place(kLabel + kCell + 12, y, frames[0], kSize, 1);
      sheet.place(kLabel + kCell + 12 + kSize + 12, y, halve(frames[0], kSize), kSize / 2, 1);
      sheet.place(kLabel + kCell + 12, y + kSize + 24, halve(frames[0], kSize), kSize / 2, 4);
    }
    y += kCell;
  }
  // Trot and gallop at 24 × 24 pixels, enlarged four times, then at their true 48 pixels.
  for (int row = 0; row < 2; ++row) {
    sheet.text(12, y + 8, row == 0 ? "TROT 24" : "GALLOP 24", 2);
    for (int i = 0; i < 8; ++i) sheet.place(kLabel + i * kCell, y, halve(frames[1 + row * 8 + i], kSize), kSize / 2, 4);
    y += kSmallCell;
  }
  for (int row = 0; row < 2; ++row) {
    sheet.text(12, y + 8, row == 0 ? "TROT" : "GALLOP", 2);
    for (int i = 0; i < 8; ++i) sheet.place(kLabel + i * (kSize + 12), y, frames[1 + row * 8 + i], kSize, 1);
    y += kSize + 12;
  }

  std::vector<unsigned char> rgba(static_cast<std::size_t>(sheet.width * sheet.height * 4), 255);
  for (int i = 0; i < sheet.width * sheet.height; ++i)
    for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = sheet.rgb[i * 3 + c];
  return write_png(path, sheet.width, sheet.height, rgba);
}

// Warns about a hoof that visibly floats while it should stand on the ground (the pose asks
// for more leg than the horse has) or sinks well into the ground while it swings.
void check_legs(const Pose& pose, int frame) {
  for (int i = 0; i < 4; ++i) {
    const bool fore = i == kNearFore || i == kFarFore;
    const Leg leg = place(fore ? fore_root(pose) : hind_root(pose), pose.legs[i], fore);
    const double sole = leg.toe.y + kHoofRadius;
    if (pose.legs[i].planted && sole < kGround) {
      std::fprintf(stderr, "draw_horse: frame %d, leg %d floats %.2f px above the ground\n", frame, i, kGround - sole);
    }
    // A planted hoof sits kPlantDepth deep, its sole cut off by the ground line.
    if (!pose.legs[i].planted && sole > kGround + kPlantDepth + kHoofRadius + 0.5) {
      std::fprintf(stderr, "draw_horse: frame %d, leg %d sinks %.2f px into the ground\n", frame, i,
                   sole - (kGround + kPlantDepth + kHoofRadius));
    }
  }
}

struct Extents {
  int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
  double coverage = 0;  // in pixels
};

Extents extents(const std::vector<unsigned char>& alpha) {
  Extents e;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      if (alpha[y * kSize + x] > 0) {
        e.x0 = std::min(e.x0, x), e.y0 = std::min(e.y0, y), e.x1 = std::max(e.x1, x), e.y1 = std::max(e.y1, y);
        e.coverage += alpha[y * kSize + x] / 255.0;
      }
  return e;
}

// How far to move every frame to the right so that all of them together are centred across
// the canvas. One amount for all keeps the horse's body in place when the gait changes.
double centring_shift(const std::vector<Pose>& poses) {
  // Measured on a grid wider than the canvas, so that nothing cut off at an edge is missed.
  double x0 = 2 * kSize, x1 = -kSize;
  for (const Pose& pose : poses) {
    const Scene scene = draw(pose);
    for (double y = 0.25; y < kSize; y += 0.5)
      for (double x = -kSize + 0.125; x < 2 * kSize; x += 0.25)
        if (covers(scene, {x, y})) x0 = std::min(x0, x), x1 = std::max(x1, x);
  }
  return std::round((kSize - x0 - x1) / 2 * 4) / 4;
}

// ---------------------------------------------------------------------------------------------
// The application icon
//
// The same horse, galloping, dark on a light tile: a square with continuously rounded corners
// (a superellipse), inset from the canvas as the system's own application icons are, so that
// it stands level with them in the Finder, with a soft shadow below it. Every coordinate is a
// fraction of the canvas, so each size is drawn afresh from the shapes rather than scaled
// from another.

// The pixel sizes the bundle's .icns is made from: 16, 32, 128, 256 and 512 points, each at
// one and two pixels per point.
constexpr std::array<int, 7> kIconSizes{16, 32, 64, 128, 256, 512, 1024};

constexpr double kTileHalf = 412.0 / 1024;  // the tile is 824 pixels wide on a 1024 canvas
constexpr double kTileExponent = 5.0;       // close to the corners of the system's icons
constexpr double kShadowOffset = 0.012;     // below the tile
constexpr double kShadowSoftness = 0.011;   // the blur's standard deviation
constexpr double kShadowOpacity = 0.28;

struct Colour {
  double r, g, b;  // 0 to 255, sRGB
};

constexpr Colour kTileTop{252, 244, 228};
constexpr Colour kTileBottom{238, 214, 172};
constexpr Colour kHorseColour{46, 37, 31};

// The horse's box on the canvas: as wide as kHorseWidth at most, as tall as kHorseHeight at
// most, centred across the tile and a little below its middle: the horse's weight is in its
// body and head, above the middle of its box, and the thin legs below it weigh little.
constexpr double kHorseWidth = 0.60;
constexpr double kHorseHeight = 0.52;
constexpr double kHorseMiddle = 0.515;

// The moment of the gallop the icon shows: both hinds on the ground, driving, and both fores
// in the air, reaching forward.
constexpr double kIconMoment = 0.20;

// Supersampling per axis: as many samples a pixel as the frames have up to 256 pixels, where
// a pixel is much of the drawing, half as many per axis above.
int icon_samples(int size) { return std::clamp(4096 / size, 8, 16); }

// Where the horse goes: a canvas point (u, v), each 0 to 1, is model point
// origin + (u, v) * span.
struct Placement {
  Vec origin;
  double span;
};

Placement place_horse(const Scene& horse) {
  // The silhouette's extent in model pixels, on a grid a little wider than the frames' canvas
  // and about as fine as the largest icon's pixels.
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  constexpr double kStep = 1.0 / 32;
  for (double y = -kSize / 2 + kStep / 2; y < kSize; y += kStep)
    for (double x = -kSize / 2 + kStep / 2; x < 1.5 * kSize; x += kStep)
      if (horse.covers({x, y})) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  const double span = std::max((x1 - x0) / kHorseWidth, (y1 - y0) / kHorseHeight);
  const Vec middle{(x0 + x1) / 2, (y0 + y1) / 2};
  return {middle - Vec{0.5, kHorseMiddle} * span, span};
}

// The tile's level at canvas point (u, v): below 1 inside, above 1 outside.
double tile_level(double u, double v) {
  return std::pow(std::abs(u - 0.5) / kTileHalf, kTileExponent) +
         std::pow(std::abs(v - 0.5) / kTileHalf, kTileExponent);
}

// The shadow's opacity at a canvas point: the tile's edge, moved down and blurred. The
// distance to the edge is measured along the ray from the tile's centre, which is exact
// along the sides and near enough at the corners for a blur.
double shadow_at(double u, double v) {
  const double level = tile_level(u, v - kShadowOffset);
  const double outside = (std::pow(level, 1 / kTileExponent) - 1) * kTileHalf;
  return kShadowOpacity * 0.5 * std::erfc(outside / (kShadowSoftness * std::numbers::sqrt2));
}

// The icon at `size` × `size` pixels, RGBA, not premultiplied.
std::vector<unsigned char> draw_icon(const Scene& horse, const Placement& at, int size) {
  const int n = icon_samples(size);
  std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The tile and the horse, sampled; the sums are premultiplied colour.
      double r = 0, g = 0, b = 0, cover = 0;
      for (int sy = 0; sy < n; ++sy) {
        for (int sx = 0; sx < n; ++sx) {
          const double u = (x + (sx + 0.5) / n) / size;
          const double v = (y + (sy + 0.5) / n) / size;
          if (tile_level(u, v) > 1) continue;
          const double t = std::clamp((v - (0.5 - kTileHalf)) / (2 * kTileHalf), 0.0, 1.0);
          Colour c{lerp(kTileTop.r, kTileBottom.r, t), lerp(kTileTop.g, kTileBottom.g, t),
                   lerp(kTileTop.b, kTileBottom.b, t)};
          if (horse.covers(at.origin + Vec{u, v} * at.span)) c = kHorseColour;
          r += c.r, g += c.g, b += c.b, cover += 1;
        }
      }
      const double samples = n * n;
      r /= samples, g /= samples, b /= samples, cover /= samples;
      // The shadow, black, goes under what the tile left uncovered.
      const double shadow = shadow_at((x + 0.5) / size, (y + 0.5) / size) * (1 - cover);
      const double alpha = cover + shadow;
      unsigned char* out = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      if (alpha > 0) {
        out[0] = static_cast<unsigned char>(std::lround(std::clamp(r / alpha, 0.0, 255.0)));
        out[1] = static_cast<unsigned char>(std::lround(std::clamp(g / alpha, 0.0, 255.0)));
        out[2] = static_cast<unsigned char>(std::lround(std::clamp(b / alpha, 0.0, 255.0)));
      }
      out[3] = static_cast<unsigned char>(std::lround(alpha * 255));
    }
  }
  return rgba;
}

// Every size but the largest at its true size, on a light and on a dark background, as the
// Finder shows icons in either appearance.
bool write_icon_sheet(const std::string& path, const std::vector<std::vector<unsigned char>>& icons) {
  constexpr int kGap = 24;
  int width = kGap, height = kGap;
  for (std::size_t i = 0; i + 1 < icons.size(); ++i) width += kIconSizes[i] + kGap;
  height += 2 * (kIconSizes[icons.size() - 2] + kGap);
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 255);
  const int half = height / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] = y < half ? 246 : 40;
  for (int row = 0; row < 2; ++row) {
    int left = kGap;
    for (std::size_t i = 0; i + 1 < icons.size(); ++i) {
      const int size = kIconSizes[i];
      const int top = row * half + kGap;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const unsigned char* from = &icons[i][(static_cast<std::size_t>(y) * size + x) * 4];
          unsigned char* to = &rgba[(static_cast<std::size_t>(top + y) * width + left + x) * 4];
          for (int c = 0; c < 3; ++c)
            to[c] = static_cast<unsigned char>((from[c] * from[3] + to[c] * (255 - from[3]) + 127) / 255);
        }
      left += size + kGap;
    }
  }
  return write_png(path, width, height, rgba);
}

// Writes ICON_DIR/icon_16.png … icon_1024.png, and the sheet when asked for.
int draw_icons(const std::string& dir, const char* sheet) {
  const Scene horse = draw(gallop(kIconMoment));
  const Placement at = place_horse(horse);
  std::vector<std::vector<unsigned char>> icons;
  for (const int size : kIconSizes) {
    icons.push_back(draw_icon(horse, at, size));
    const std::string name = "icon_" + std::to_string(size) + ".png";
    if (!write_png(dir + "/" + name, size, size, icons.back())) return 1;
    std::printf("%s: %d x %d pixels, %d x %d samples a pixel\n", name.c_str(), size, size, icon_samples(size),
                icon_samples(size));
  }
  if (sheet != nullptr && !write_icon_sheet(sheet, icons)) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool icon = argc > 1 && std::string(argv[1]) == "--icon";
  const int first = icon ? 2 : 1;
  if (argc < first + 1 || argc > first + 2) {
    std::fprintf(stderr,
                 "usage: draw_horse RESOURCE_DIR [CONTACT_SHEET.png]\n"
                 "       draw_horse --icon ICON_DIR [ICON_SHEET.png]\n");
    return 2;
  }
  const std::string dir = argv[first];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "draw_horse: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }
  if (icon) return draw_icons(dir, argc == first + 2 ? argv[first + 1] : nullptr);
  // File order is the order the program expects: standing, eight trot frames, eight gallop
  // frames.
  std::vector<Pose> poses{standing()};
  // Sampled just after a diagonal lands, so that the last frame of each half catches the
  // moment of suspension.
  for (int i = 0; i < 8; ++i) poses.push_back(trot(i / 8.0 + 1 / 32.0));
  // Sampled a little after the first hind lands, so that the stretched and the gathered moments
  // both fall on a frame.
  for (int i = 0; i < 8; ++i) poses.push_back(gallop(i / 8.0 + 0.05));

  const double shift = centring_shift(poses);
  std::vector<std::vector<unsigned char>> frames;
  for (std::size_t i = 0; i < poses.size(); ++i) {
    check_legs(poses[i], static_cast<int>(i));
    frames.push_back(rasterise(draw(poses[i]), shift));
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "horse_%02zu.png", i);
    if (!write_png(dir + "/" + name, kSize, kSize, silhouette_rgba(frames[i]))) return 1;
    const Extents e = extents(frames[i]);
    std::printf("%s: x %d..%d (%d wide), y %d..%d, coverage %.0f px\n", name, e.x0, e.x1, e.x1 - e.x0 + 1, e.y0, e.y1,
                e.coverage);
  }
  if (argc == 3 && !write_sheet(argv[2], frames)) return 1;
  return 0;
}
