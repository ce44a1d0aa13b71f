/*
 * Tests the BestFit accumulator, which takes point pairs through add and remove, keeps their sums
 * in double, and answers rigidTrans and rmsd for the rigid motion carrying the second point of
 * each pair onto the first. Most tests build the fixed points by moving a known set, fit them
 * through fitOf, and pass the result to expectSoundFit, which checks it against an independent
 * reference fit and an optimality certificate. Inputs span round, flat, nearly collinear,
 * coincident, mirrored, noisy and far-off sets, and the incremental tests check that add then
 * remove restores the sums and that a fit grown pair by pair equals a fresh one exactly.
 */
#include "geometry/BestFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FitReference.h"
#include "RandomGeometry.h"

using testing_support::certifiesOptimal;
using testing_support::determinant;
using testing_support::maxDifference;
using testing_support::moved;
using testing_support::orthonormalityError;
using testing_support::RandomGeometry;
using testing_support::ReferenceFit;
using testing_support::referenceFit;
using testing_support::rmsdAfter;

namespace {

// Pairs fixed[i] with moving[i] for every index of fixed, so moving must be at least as long; the
// known-motion tests confirm the result maps moving onto fixed by recovering the motion used to
// build fixed.
BestFit fitOf(const std::vector<Vector3>& fixed, const std::vector<Vector3>& moving) {
  BestFit fit;
  for (size_t i = 0; i < fixed.size(); ++i) fit.add(fixed[i], moving[i]);
  return fit;
}

// The checks every fit must pass, whatever its input: a proper rotation, no NaN,
// the reported RMSD that of the returned transformation, and the optimum.
void expectSoundFit(const BestFit& fit, const std::vector<Vector3>& fixed, const std::vector<Vector3>& moving,
                    const std::string& label) {
  const RigidTrans3& t = fit.rigidTrans();
  EXPECT_LT(orthonormalityError(t.rotation()), 1e-5) << label;
  EXPECT_NEAR(determinant(t.rotation()), 1.0, 1e-5) << label;
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(t.translation()[k])) << label;
  // The RMSD measured by applying the returned transformation: the reported rmsd must match it,
  // and it must match the reference optimum, so a wrong rotation paired with a consistent report
  // still fails.
  const double applied = rmsdAfter(t, fixed, moving);
  EXPECT_NEAR(fit.rmsd(), applied, 1e-4) << label;
  const ReferenceFit ref = referenceFit(fixed, moving);
  EXPECT_NEAR(applied, ref.rmsd, 1e-4) << label;
  std::string why;
  EXPECT_TRUE(certifiesOptimal(t.rotation(), fixed, moving, 1e-5, &why)) << label << ": " << why;
}

// A fixed rotation and shift, used wherever a test needs a known motion to recover.
const Matrix3 kRotation(0.3f, 0.2f, -0.5f);
const Vector3 kShift(1, 2, 3);

// Point reflection through the origin: no proper rotation maps the input onto it, so the fit
// cannot reach zero RMSD.
std::vector<Vector3> mirrored(const std::vector<Vector3>& pts) {
  std::vector<Vector3> out;
  for (const Vector3& p : pts) out.push_back(-p);
  return out;
}

// Points along x at spacing rise, alternating y between -amplitude and +amplitude, all at z = 0,
// so the set is planar and, for small amplitude, nearly collinear.
std::vector<Vector3> zigzag(int n, float rise, float amplitude) {
  std::vector<Vector3> pts;
  for (int i = 0; i < n; ++i) pts.push_back(Vector3(rise * i, (i % 2 ? amplitude : -amplitude), 0.0f));
  return pts;
}

}  // namespace

// With no pairs the fitter reports identity, zero RMSD and zero count exactly, not within a
// tolerance.
TEST(BestFit, FreshAccumulatorIsIdentity) {
  const BestFit fit;
  EXPECT_FALSE(fit.dirty());
  EXPECT_EQ(fit.count(), 0);
  EXPECT_EQ(fit.rmsd(), 0.0f);
  EXPECT_EQ(maxDifference(fit.rigidTrans().rotation(), Matrix3(1.0f)), 0.0);
  EXPECT_EQ(fit.rigidTrans().translation(), Vector3());
}

TEST(BestFit, RecoversKnownMotionOnTheBranchCases) {
  RandomGeometry rnd(3);
  const struct {
    const char* name;
    std::vector<Vector3> points;
  } cases[] = {
      {"ten random points (general)", rnd.cloud(10, 10)},
      {"square (lower double root)", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}},
      {"elongated octahedron (upper double root)", {{2, 0, 0}, {-2, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}},
      {"octahedron (equal)", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}},
      {"three points", {{0, 0, 0}, {3.8f, 0, 0}, {5, 3, 0}}},
  };
  // Each case is moved by kRotation and kShift and must give them back; the names label which root
  // case of the solver each point set is meant to reach.
  const RigidTrans3 motion(kRotation, kShift);
  for (const auto& c : cases) {
    const std::vector<Vector3> fixed = moved(motion, c.points);
    const BestFit fit = fitOf(fixed, c.points);
    EXPECT_LT(maxDifference(fit.rigidTrans().rotation(), kRotation), 1e-5) << c.name;
    EXPECT_LT(maxDifference(fit.rigidTrans().translation(), kShift), 1e-5) << c.name;
    EXPECT_LT(fit.rmsd(), 1e-3) << c.name;
    expectSoundFit(fit, fixed, c.points, c.name);
  }
}

TEST(BestFit, MirrorImageGivesProperRotationAndPositiveRmsd) {
  RandomGeometry rnd(4);
  const std::vector<Vector3> b = rnd.cloud(10, 5);
  const std::vector<Vector3> a = mirrored(b);
  const BestFit fit = fitOf(a, b);
  EXPECT_NEAR(determinant(fit.rigidTrans().rotation()), 1.0, 1e-5);
  EXPECT_GT(fit.rmsd(), 0.5f);
  expectSoundFit(fit, a, b, "mirror");
}

TEST(BestFit, NoisyFitsAgreeWithReference) {
  RandomGeometry rnd(77);
  // 300 trials of 3 to 40 points under a random motion, with Gaussian noise whose spread is itself
  // drawn from 0 to 1.5, so the reference comparison runs from exact to poorly matching sets.
  for (int trial = 0; trial < 300; ++trial) {
    const int n = rnd.integer(3, 40);
    const std::vector<Vector3> b = rnd.cloud(n, 15);
    const RigidTrans3 motion = rnd.motion(40);
    std::vector<Vector3> a = moved(motion, b);
    const double noise = rnd.uniform(0.0, 1.5);
    for (Vector3& p : a)
      for (int k = 0; k < 3; ++k) p[k] += float(rnd.normal(noise));
    const BestFit fit = fitOf(a, b);
    const ReferenceFit ref = referenceFit(a, b);
    const std::string label = "trial " + std::to_string(trial);
    EXPECT_LT(maxDifference(fit.rigidTrans().rotation(), ref.rotation), 1e-4) << label;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(fit.rigidTrans().translation()[k], ref.translation[k], 1e-3) << label;
    EXPECT_NEAR(fit.rmsd(), ref.rmsd, 1e-4) << label;
    expectSoundFit(fit, a, b, label);
  }
}

TEST(BestFit, ExactCopiesAreRecoveredOverRandomMotionsAndShapes) {
  RandomGeometry rnd(2718);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = rnd.integer(3, 30);
    // Stretch a random cloud per axis: round, elongated, flat and nearly collinear sets.
    const double sx = std::pow(10.0, rnd.uniform(-1, 2)), sy = std::pow(10.0, rnd.uniform(-4, 1)),
                 sz = std::pow(10.0, rnd.uniform(-6, 1));
    // A random rotation with zero translation turns the stretched axes off the coordinate axes;
    // with sy down to 1e-4 and sz down to 1e-6 the cloud can be flat or nearly a line.
    const RigidTrans3 shape(rnd.rotation(), Vector3());
    std::vector<Vector3> b;
    for (int i = 0; i < n; ++i) {
      // z first: the order these shapes were drawn in.
      const float z = float(rnd.uniform(-sz, sz));
      const float y = float(rnd.uniform(-sy, sy));
      const float x = float(rnd.uniform(-sx, sx));
      b.push_back(shape * Vector3(x, y, z));
    }
    const RigidTrans3 motion = rnd.motion(50);
    const std::vector<Vector3> a = moved(motion, b);
    const BestFit fit = fitOf(a, b);
    const std::string label = "trial " + std::to_string(trial);
    EXPECT_LT(fit.rmsd(), 1e-3) << label;
    EXPECT_LT(rmsdAfter(fit.rigidTrans(), a, b), 1e-3) << label;
    expectSoundFit(fit, a, b, label);
  }
}

// An idealised beta strand, flat: the closed form's double-root test fired on
// it and reported RMSD 0.896 for a rigidly moved copy.
TEST(BestFit, FlatZigzagStrandIsFittedExactly) {
  // Ten points 3.3 apart along x, alternating 0.95 above and below it, all in the z = 0 plane.
  const std::vector<Vector3> b = zigzag(10, 3.3f, 0.95f);
  const std::vector<Vector3> a = moved(RigidTrans3(kRotation, kShift), b);
  const BestFit fit = fitOf(a, b);
  EXPECT_LT(fit.rmsd(), 1e-3);
  EXPECT_LT(maxDifference(fit.rigidTrans().rotation(), kRotation), 1e-5);
  EXPECT_LT(maxDifference(fit.rigidTrans().translation(), kShift), 1e-4);
  expectSoundFit(fit, a, b, "zigzag");
}

// With noise the same misfire reported an RMSD lower than the true one.
TEST(BestFit, FlatZigzagWithNoiseReportsTrueRmsd) {
  RandomGeometry rnd(9);
  for (int trial = 0; trial < 50; ++trial) {
    // Sizes 10 to 17 and amplitudes 0.3 to 1.2, with noise of spread 0.2; only the soundness
    // checks apply because noise leaves the true RMSD to the reference.
    const std::vector<Vector3> b = zigzag(10 + trial % 8, 3.3f, float(rnd.uniform(0.3, 1.2)));
    std::vector<Vector3> a = moved(rnd.motion(20), b);
    for (Vector3& p : a)
      for (int k = 0; k < 3; ++k) p[k] += float(rnd.normal(0.2));
    const BestFit fit = fitOf(a, b);
    expectSoundFit(fit, a, b, "noisy zigzag " + std::to_string(trial));
  }
}

// Three pairs span a plane: the smallest eigenvalue is 0, and the square root
// of its rounding error alone made the closed form report up to 2.6e-3 for
// exact copies.
TEST(BestFit, ThreePairExactCopiesReportNearZeroRmsd) {
  RandomGeometry rnd(14);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<Vector3> b;
    Vector3 p;
    for (int i = 0; i < 3; ++i) {
      b.push_back(p);
      const Vector3 step = rnd.point(1);
      // Each random step is scaled to length 3.8, so the three points form a bent chain with equal
      // bond lengths.
      p += step * (3.8f / step.norm());
    }
    const std::vector<Vector3> a = moved(rnd.motion(30), b);
    const BestFit fit = fitOf(a, b);
    EXPECT_LT(fit.rmsd(), 2e-5) << "trial " << trial;
    EXPECT_NEAR(fit.rmsd(), rmsdAfter(fit.rigidTrans(), a, b), 2e-5) << "trial " << trial;
  }
}

TEST(BestFit, NearlyCollinearSetsAtEveryScale) {
  for (double length : {1.0, 10.0, 100.0, 1000.0})
    for (double amplitude : {1e-1, 1e-2, 1e-3, 1e-4}) {
      // Ten points spanning length along x, offset by amplitude times length over 30: for length
      // 1000 and amplitude 1e-4 the spacing is about 111.1 and the offset about 0.0033.
      const std::vector<Vector3> b = zigzag(10, float(length / 9), float(amplitude * length / 30));
      const std::vector<Vector3> a = moved(RigidTrans3(kRotation, kShift), b);
      const BestFit fit = fitOf(a, b);
      const std::string label = "length " + std::to_string(length) + " amplitude " + std::to_string(amplitude);
      EXPECT_LT(fit.rmsd(), 1e-3) << label;
      EXPECT_LT(rmsdAfter(fit.rigidTrans(), a, b), 1e-3) << label;
      expectSoundFit(fit, a, b, label);
    }
}

TEST(BestFit, DegenerateInputsGiveAProperRotation) {
  RandomGeometry rnd(5);
  const struct {
    const char* name;
    std::vector<Vector3> points;
  } cases[] = {
      {"one pair", {{1, 2, 3}}},
      {"two pairs", {{0, 0, 0}, {3.8f, 0, 0}}},
      {"two pairs off axis", {{1, 2, 3}, {-2, 5, 0.5f}}},
      {"five collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}},
      {"coincident", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}},
      {"coincident pairs in two places", {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}}},
  };
  for (const auto& c : cases) {
    for (int trial = 0; trial < 20; ++trial) {
      // Trial 0 uses the identity motion, so each degenerate set is also fitted against an unmoved
      // copy of itself.
      const RigidTrans3 motion = trial == 0 ? RigidTrans3() : rnd.motion(10);
      const std::vector<Vector3> a = moved(motion, c.points);
      const BestFit fit = fitOf(a, c.points);
      EXPECT_LT(fit.rmsd(), 1e-3) << c.name;
      EXPECT_LT(rmsdAfter(fit.rigidTrans(), a, c.points), 1e-3) << c.name;
      expectSoundFit(fit, a, c.points, c.name);
    }
  }
}

TEST(BestFit, FarFromTheOrigin) {
  RandomGeometry rnd(6);
  std::vector<Vector3> b = rnd.cloud(12, 8);
  for (Vector3& p : b) p += Vector3(900, -700, 800);
  const std::vector<Vector3> a = moved(rnd.motion(500), b);
  const BestFit fit = fitOf(a, b);
  // Points near (900, -700, 800) under a motion of scale 500; the bound here is 2e-3 rather than
  // the 1e-3 used elsewhere, and expectSoundFit is not applied.
  EXPECT_LT(fit.rmsd(), 2e-3);
  EXPECT_LT(rmsdAfter(fit.rigidTrans(), a, b), 2e-3);
}

TEST(BestFit, AddThenRemoveRestoresTheSums) {
  RandomGeometry rnd(8);
  const std::vector<Vector3> a = rnd.cloud(6, 20), b = rnd.cloud(6, 20);
  BestFit fit = fitOf(a, b);
  // This copy keeps the sums as they stood, for comparison after the extra pair is added and
  // removed.
  const BestFit before = fit;
  const Vector3 extraA(12.5f, -3.25f, 7.0f), extraB(-4.0f, 9.5f, 1.75f);
  fit.add(extraA, extraB);
  fit.remove(extraA, extraB);
  // dirty() is true here even though the sums are back where they were, while a fresh fitter
  // reports false.
  EXPECT_TRUE(fit.dirty());
  EXPECT_EQ(fit.count(), before.count());
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(fit.sumA()[k], before.sumA()[k], 1e-12);
    EXPECT_NEAR(fit.sumB()[k], before.sumB()[k], 1e-12);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(fit.corr()[j][k], before.corr()[j][k], 1e-12);
  }
  EXPECT_NEAR(fit.normA(), before.normA(), 1e-12);
  EXPECT_NEAR(fit.normB(), before.normB(), 1e-12);
  EXPECT_NEAR(fit.rmsd(), before.rmsd(), 1e-5);
}

TEST(BestFit, RemovingEveryPairGivesIdentity) {
  BestFit fit;
  fit.add(Vector3(1, 2, 3), Vector3(4, 5, 6));
  fit.remove(Vector3(1, 2, 3), Vector3(4, 5, 6));
  EXPECT_EQ(fit.rmsd(), 0.0f);
  EXPECT_EQ(maxDifference(fit.rigidTrans().rotation(), Matrix3(1.0f)), 0.0);
}

TEST(BestFit, SumsAreTakenInDouble) {
  BestFit fit;
  // 16777216 is 2^24, where float spacing reaches 2, so 16777217 has no float form and getting it
  // exactly shows the sums are kept in double. The other two checks show corr()[j][k] sums the
  // second point's j component times the first point's k component, and normB sums the squared
  // lengths of the second points.
  fit.add(Vector3(16777216.0f, 1, 0), Vector3(3, 0.1f, 0));
  fit.add(Vector3(1, 0, 0), Vector3(0, 0, 0));
  EXPECT_EQ(fit.sumA()[0], 16777217.0);
  EXPECT_EQ(fit.corr()[1][0], double(0.1f) * 16777216.0);
  EXPECT_EQ(fit.normB(), 9.0 + double(0.1f) * double(0.1f));
}

TEST(BestFit, IncrementalReadsMatchFreshFits) {
  RandomGeometry rnd(10);
  const std::vector<Vector3> b = rnd.cloud(25, 10);
  std::vector<Vector3> a = moved(rnd.motion(10), b);
  // Noise is added on x only, so the fit is not exact and the rmsd values compared below are not
  // all zero.
  for (Vector3& p : a) p.x += float(rnd.normal(0.3));
  BestFit growing;
  for (size_t i = 0; i < b.size(); ++i) {
    BestFit trial = growing;  // a trial addition on a copy leaves the original alone
    trial.add(a[i], b[i]);
    EXPECT_EQ(growing.count(), int(i));
    growing = trial;
    const std::vector<Vector3> pa(a.begin(), a.begin() + i + 1), pb(b.begin(), b.begin() + i + 1);
    const BestFit fresh = fitOf(pa, pb);
    // Equality is exact: after i + 1 additions the grown fit must give bit for bit the rmsd and
    // rotation of a fitter built from the first i + 1 pairs at once.
    EXPECT_EQ(growing.rmsd(), fresh.rmsd());
    EXPECT_EQ(maxDifference(growing.rigidTrans().rotation(), fresh.rigidTrans().rotation()), 0.0);
  }
}
