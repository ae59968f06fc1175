// The N×2 arrays of the physics: row i is particle i (or polygon vertex i), column 0 is x,
// column 1 is y.
#pragma once

#include <Eigen/Core>

namespace statphys {

using ParticleArray = Eigen::Matrix<double, Eigen::Dynamic, 2, Eigen::RowMajor>;

}  // namespace statphys
