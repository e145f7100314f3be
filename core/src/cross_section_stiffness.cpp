// Stiffness and mass of a cross-section with its material(s).

#include "corvalith/core/cross_section_stiffness.hpp"

#include <limits>
#include <utility>

#include "corvalith/core/section_properties.hpp"
#include "cross_section_stiffness_internal.hpp"
#include "sections/built_up.hpp"

namespace corvalith::core {
namespace {

// Turns a section and its material into axial, bending and shear stiffness, thermal data and mass
// per length. section_stiffness chooses the road: a plain section is multiplied out directly,
// while a built-up one is first read into parts by composite_parts and then summed by
// composite_section_sums. On the second road NaN stands for a missing dimension or shear area, and
// it spreads into just those results that depend on it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// G = E/(2(1 + ν)), always in this operation order.
double shear_modulus(const Material& m) {
  // The doubled sum is 2(1 + ν): with E = 210 GPa and ν = 0.3 the result is 210 / 2.6 ≈ 80.8 GPa.
  return m.young_modulus / ((m.poisson_ratio + 1.0) + (m.poisson_ratio + 1.0));
}

}  // namespace

CrossSectionStiffness homogeneous_section_stiffness(const Section& section, const Material& material) {
  const double area = section_area(section);
  const double inertia = section_inertia(section);
  const std::optional<double> shear_area = section_shear_area(section);
  CrossSectionStiffness s;
  if (shear_area) s.shear_stiffness = shear_modulus(material) * *shear_area;
  s.thermal = SingleMaterialThermal{material.thermal_expansion, section_depth(section)};
  s.axial_stiffness = area * material.young_modulus;
  s.bending_stiffness = inertia * material.young_modulus;
  s.mass_per_length = material.density * area;
  return s;
}

Expected<std::vector<CompositePart>, Id> composite_parts(const Section& section, const Material& default_material,
                                                         const Model& model) {
  std::vector<CompositePart> result;
  const auto* built_up = std::get_if<BuiltUpShape>(&section.shape);
  // An empty list also stands for a section that is not built up, so section_stiffness tests the
  // shape before it calls this.
  if (built_up == nullptr) return result;
  result.reserve(built_up->parts.size());
  for (const SectionPart& part : built_up->parts) {
    const Material* material = &default_material;
    if (part.material_id) {
      const auto found = model.materials.find(*part.material_id);
      if (found == model.materials.end()) return unexpected(*part.material_id);
      material = &found->second;
    }
    const SectionProperties p = section_part_properties(part);
    const double width = p.geometry ? p.geometry->width : kNaN;
    const double height = p.geometry ? p.geometry->height : kNaN;
    const double cx = p.geometry ? p.geometry->centroid_x : kNaN;
    const double cy = p.geometry ? p.geometry->centroid_y : kNaN;
    CompositePart c;
    c.material = *material;
    c.area = p.area;
    // A turned section bends about the parts' vertical axes.
    if (section.rotated_90) {
      // Subtracting half the width treats the offset as the middle of the part's box. A part 0.2
      // wide with its centroid at 0.1 lands exactly on its offset.
      c.y = cx + (part.offset_x - width * 0.5);
      c.inertia = p.inertia_vertical;
      c.shear_area = p.shear_area_horizontal.value_or(kNaN);
    } else {
      c.y = cy + (part.offset_y - height * 0.5);
      c.inertia = p.inertia_horizontal;
      c.shear_area = p.shear_area_vertical.value_or(kNaN);
    }
    result.push_back(std::move(c));
  }
  return result;
}

CrossSectionStiffness composite_section_sums(const std::vector<CompositePart>& parts, double depth) {
  // Negative zero is the neutral start of a floating-point sum: adding −0.0 to it keeps −0.0,
  // where a start at 0.0 would lose the sign.
  double ea = -0.0, first = -0.0;
  for (const CompositePart& p : parts) {
    const double e_a = p.material.young_modulus * p.area;
    ea += e_a;
    first += e_a * p.y;
  }
  // The stiffer part pulls the centre towards itself: equal areas with E of 210 and 70 at y = 0
  // and 0.1 give 7 / 280 = 0.025. The second loop needs this value, hence two passes.
  const double centre = first / ea;

  double ei = -0.0, ga = -0.0, rho_a = -0.0, s0 = -0.0, s1 = -0.0, s2 = -0.0;
  bool without_expansion = false;
  for (const CompositePart& p : parts) {
    const Material& m = p.material;
    const double dy = p.y - centre;
    // Parallel axis theorem: the part's own second moment plus its area times the squared distance
    // to the common centre.
    const double own = (dy * dy) * p.area + p.inertia;
    const double e_alpha = m.young_modulus * m.thermal_expansion;
    ei += own * m.young_modulus;
    ga += shear_modulus(m) * p.shear_area;
    rho_a += m.density * p.area;
    s0 += e_alpha * p.area;
    s1 += dy * (e_alpha * p.area);
    s2 += own * e_alpha;
    if (m.thermal_expansion == 0.0) without_expansion = true;
  }

  CompositeThermal thermal;
  thermal.part_without_expansion = without_expansion;
  thermal.mean_expansion = s0 / ea;
  thermal.axial_strain_per_gradient = (s1 / depth) / ea;
  // The depth cancels on paper, but a NaN depth still turns the result into NaN, as in the two
  // gradient terms.
  thermal.curvature_per_uniform = (-depth * (s1 / depth)) / ei;
  thermal.curvature_per_gradient = (-s2 / depth) / ei;

  CrossSectionStiffness s;
  s.shear_stiffness = ga;
  s.thermal = thermal;
  s.axial_stiffness = ea;
  s.bending_stiffness = ei;
  s.mass_per_length = rho_a;
  return s;
}

Expected<CrossSectionStiffness, Id> section_stiffness(const Section& section, const Material& material,
                                                      const Model& model) {
  if (!std::holds_alternative<BuiltUpShape>(section.shape)) return homogeneous_section_stiffness(section, material);
  CORVALITH_TRY(parts, composite_parts(section, material, model));
  return composite_section_sums(parts, section_depth(section).value_or(kNaN));
}

}  // namespace corvalith::core
