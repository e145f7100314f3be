// Materials and sections: out-of-range material values, section dimensions
// that do not make a shape, and sections too weak for the members using them.

#include <algorithm>
#include <cmath>
#include <variant>

#include <fmt/format.h>

#include "corvalith/core/number_text.hpp"
#include "corvalith/core/overloaded.hpp"
#include "corvalith/core/section_properties.hpp"
#include "validation/checks.hpp"

namespace corvalith::core::validation {

namespace {

// NaN and infinity fail as well as zero and negative values, so the geometry tests can compare
// dimensions that passed without handling those cases again.
bool positive(double x) {
  return std::isfinite(x) && x > 0.0;
}
// For quantities where zero is meaningful, such as a sharp corner with no radius or a material
// without weight.
bool non_negative(double x) {
  return std::isfinite(x) && x >= 0.0;
}

std::string p(double x) {
  return plain_number(x);
}

// Returns the dimensions followed by what is wrong with them, or nothing if the shape is valid.
// The text is a fragment that callers place after a section or part label.
std::optional<std::string> tapered_i_problem(const TaperedIShape& s) {
  const double h = s.height, b = s.flange_width, tw = s.web_thickness, tf = s.flange_thickness;
  const double r1 = s.root_radius, r2 = s.toe_radius, slope = s.flange_slope;
  const std::string outline =
      fmt::format("tapered I h = {} m, b = {} m, t_w = {} m, t_f = {} m, r1 = {} m, r2 = {} m, slope = {}", p(h), p(b),
                  p(tw), p(tf), p(r1), p(r2), p(slope));
  // Checked before the fit so that a bad number gets its own message instead of being reported as
  // a shape that does not fit.
  if (!positive(h) || !positive(b) || !positive(tw) || !positive(tf) || !non_negative(r1) || !non_negative(r2) ||
      !non_negative(slope)) {
    return outline + "; dimensions must be finite and positive, radii and slope finite and not negative";
  }
  // Length along the sloped flange face per unit of horizontal run. It converts a fillet radius
  // into the vertical distance between the face and the arc's centre.
  const double u = std::sqrt(slope * slope + 1.0);
  // Height of the inner flange face at the web's centre line.
  const double t0 = (h / 2.0 - tf) - b * slope / 4.0;
  // After the width and slope limits come three fits: the toe arc ends at or below the outer face,
  // the root arc's centre is not past mid-height, and the toe arc meets the sloped face no nearer
  // the web than the root arc does. For h = 0.2, b = 0.1, t_f = 0.01, r2 = 0.004 and slope 0.14,
  // t0 is 0.0865 and the toe reaches about 0.097, within the 0.1 of half the height.
  const bool fits = b > tw && slope < 1.0 && h / 2.0 >= r2 * u + slope * (b / 2.0 - r2) + t0 &&
                    (tw / 2.0 + r1) * slope + t0 - r1 * u >= 0.0 &&
                    b / 2.0 - r2 + r2 * slope / u >= tw / 2.0 + r1 - r1 * slope / u;
  if (!fits) {
    return outline + "; the flanges, web and fillets do not fit in the outline (the slope must stay below 1)";
  }
  return std::nullopt;
}

}  // namespace

// Collects every problem, where section_problems stops at the first. Each text is a fragment that
// completes a sentence such as the one in check_materials.
std::vector<std::string> material_problems(const Material& material) {
  std::vector<std::string> problems;
  if (!positive(material.young_modulus)) {
    problems.push_back(
        fmt::format("Young's modulus E = {} Pa; it must be finite and positive", p(material.young_modulus)));
  }
  const double nu = material.poisson_ratio;
  // Both ends are excluded: the shear modulus E / (2(1 + ν)) divides by zero at -1, and the bulk
  // modulus E / (3(1 - 2ν)) does so at 0.5. Negative values inside the range, such as -0.2, are
  // accepted.
  if (!std::isfinite(nu) || !(nu > -1.0 && nu < 0.5)) {
    problems.push_back(fmt::format("Poisson's ratio ν = {}; it must lie in (-1, 0.5)", p(nu)));
  }
  if (!non_negative(material.density)) {
    problems.push_back(fmt::format("density ρ = {} kg/m³; it must be finite and not negative", p(material.density)));
  }
  if (!non_negative(material.thermal_expansion)) {
    problems.push_back(
        fmt::format("thermal expansion α = {} 1/K; it must be finite and not negative", p(material.thermal_expansion)));
  }
  return problems;
}

// A material with three bad values yields three findings, all on the same subject.
void check_materials(const Model& model, Diagnostics& out) {
  for (const auto& [id, material] : model.materials) {
    for (const std::string& problem : material_problems(material)) {
      report(out, EntityRef{EntityKind::Material, id}, DiagnosticCode::Fem004,
             fmt::format("Material {} has {}.", id, problem));
    }
  }
}

std::optional<std::string> i_profile_geometry_problem(double height, double flange_width, double web_thickness,
                                                      double flange_thickness, double root_radius,
                                                      double fillet_factor) {
  const double h = height, b = flange_width, tw = web_thickness, tf = flange_thickness;
  const double r = root_radius;
  const std::string dims =
      fmt::format("profile h = {} m, b = {} m, t_w = {} m, t_f = {} m, r = {} m", p(h), p(b), p(tw), p(tf), p(r));
  if (!positive(h) || !positive(b) || !positive(tw) || !positive(tf) || !non_negative(r)) {
    return dims + "; dimensions must be finite and positive, r finite and not negative";
  }
  if (h <= 2.0 * (tf + r) || b < tw + fillet_factor * r) {
    return dims + "; the flanges, web and fillets do not fit in the outline";
  }
  return std::nullopt;
}

// Stops at the first bad part. It hands each part's shape to shape_geometry_problem, which in turn
// calls this function for a built-up shape.
std::optional<std::string> built_up_parts_problem(const std::vector<SectionPart>& parts) {
  if (parts.empty()) return std::string("a built-up section with no parts");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const SectionPart& part = parts[i];
    // Parts are numbered from one in messages, with the optional label added in brackets.
    const std::string label =
        part.label ? fmt::format("part {} ({})", i + 1, *part.label) : fmt::format("part {}", i + 1);
    if (!std::isfinite(part.offset_x) || !std::isfinite(part.offset_y)) {
      return fmt::format("{} with offset ({}, {}) m; offsets must be finite", label, p(part.offset_x),
                         p(part.offset_y));
    }
    if (std::optional<std::string> problem = shape_geometry_problem(part.shape)) {
      // The part's label goes in front of the shape's own text, so the reader can tell which of
      // several similar parts is meant.
      return fmt::format("{}: {}", label, *problem);
    }
  }
  return std::nullopt;
}

// Looks at dimensions only. A generic shape has none and passes; section_problems checks its area
// and inertia instead.
std::optional<std::string> shape_geometry_problem(const SectionShape& shape) {
  using Text = std::optional<std::string>;
  // Each handler spells out its return type because std::visit needs the same one from all, and a
  // bare nullopt and a string would be deduced differently. A new shape kind needs its own handler
  // here.
  return std::visit(
      Overloaded{
          [](const RectangularShape& s) -> Text {
            if (positive(s.width) && positive(s.height)) return std::nullopt;
            return fmt::format("width {} m and height {} m; both must be finite and positive", p(s.width), p(s.height));
          },
          [](const CircularShape& s) -> Text {
            if (positive(s.diameter)) return std::nullopt;
            return fmt::format("diameter {} m; it must be finite and positive", p(s.diameter));
          },
          [](const GenericShape&) -> Text { return std::nullopt; },
          [](const IProfileShape& s) -> Text {
            // Factor 2: there is a root fillet on each side of the web.
            return i_profile_geometry_problem(s.height, s.flange_width, s.web_thickness, s.flange_thickness,
                                              s.root_radius, 2.0);
          },
          [](const TaperedIShape& s) -> Text { return tapered_i_problem(s); },
          [](const ChannelShape& s) -> Text {
            // Factor 1: the flanges extend to one side of the web, so only one fillet takes up
            // width.
            return i_profile_geometry_problem(s.height, s.flange_width, s.web_thickness, s.flange_thickness,
                                              s.root_radius, 1.0);
          },
          [](const AsymmetricIShape& s) -> Text {
            const bool dims_ok = positive(s.height) && positive(s.top_flange_width) &&
                                 positive(s.top_flange_thickness) && positive(s.bottom_flange_width) &&
                                 positive(s.bottom_flange_thickness) && positive(s.web_thickness);
            // Flanges that together fill the whole height are refused, since no web would remain.
            // A web exactly as wide as the narrower flange is accepted.
            if (dims_ok && !(s.height <= s.top_flange_thickness + s.bottom_flange_thickness) &&
                !(s.web_thickness > std::min(s.top_flange_width, s.bottom_flange_width))) {
              return std::nullopt;
            }
            return fmt::format(
                "plate girder h = {} m, top flange {} × {} m, bottom flange {} × {} m, t_w = {} m; "
                "dimensions must be positive, the flanges thinner than h together and the web no "
                "wider than either flange",
                p(s.height), p(s.top_flange_width), p(s.top_flange_thickness), p(s.bottom_flange_width),
                p(s.bottom_flange_thickness), p(s.web_thickness));
          },
          [](const TSectionShape& s) -> Text {
            const bool dims_ok = positive(s.height) && positive(s.flange_width) && positive(s.web_thickness) &&
                                 positive(s.flange_thickness);
            // The limits differ at equality: a web as wide as the flange passes, but a flange as
            // thick as the full height leaves no stem and fails.
            if (dims_ok && !(s.flange_width < s.web_thickness) && !(s.height <= s.flange_thickness)) {
              return std::nullopt;
            }
            return fmt::format(
                "T section h = {} m, b = {} m, t_w = {} m, t_f = {} m; dimensions must be positive "
                "with t_f < h and t_w ≤ b",
                p(s.height), p(s.flange_width), p(s.web_thickness), p(s.flange_thickness));
          },
          [](const AngleShape& s) -> Text {
            const bool dims_ok =
                positive(s.height) && positive(s.width) && positive(s.thickness) && non_negative(s.root_radius);
            // The thickness and the fillet must together stay below the shorter leg. For legs of
            // 0.1 and 0.06 with t = 0.008 and r = 0.012, the sum 0.02 is well under 0.06.
            if (dims_ok && !(s.thickness + s.root_radius >= std::min(s.height, s.width))) {
              return std::nullopt;
            }
            return fmt::format(
                "angle h = {} m, b = {} m, t = {} m, r = {} m; dimensions must be positive (r not "
                "negative) with t + r below both legs",
                p(s.height), p(s.width), p(s.thickness), p(s.root_radius));
          },
          [](const HollowRectangularShape& s) -> Text {
            const bool dims_ok = positive(s.width) && positive(s.height) && positive(s.thickness);
            // Walls that just meet are refused because no hollow is left: a 0.1 × 0.05 section
            // with t = 0.025 has 2t equal to its smaller side.
            if (dims_ok && !(2.0 * s.thickness >= std::min(s.width, s.height))) return std::nullopt;
            return fmt::format(
                "hollow section b = {} m, h = {} m, t = {} m; dimensions must be positive with 2t "
                "below both sides",
                p(s.width), p(s.height), p(s.thickness));
          },
          [](const HollowCircularShape& s) -> Text {
            const bool dims_ok = positive(s.diameter) && positive(s.thickness);
            // A wall of exactly half the diameter would be a solid bar, so equality fails here
            // too.
            if (dims_ok && !(s.diameter <= 2.0 * s.thickness)) return std::nullopt;
            return fmt::format("tube D = {} m, t = {} m; dimensions must be positive with 2t < D", p(s.diameter),
                               p(s.thickness));
          },
          [](const BuiltUpShape& s) -> Text { return built_up_parts_problem(s.parts); },
      },
      shape);
}

// Returns the first problem only. The order matters: area and inertia are computed only after the
// shape has passed its geometry check.
std::optional<std::string> section_problems(const Section& section) {
  // A generic section carries its area and inertia as given values, so they are checked directly
  // and the messages do not call them computed.
  if (const auto* generic = std::get_if<GenericShape>(&section.shape)) {
    if (!positive(generic->area)) {
      return fmt::format("area A = {} m²; it must be finite and positive", p(generic->area));
    }
    // Zero inertia is accepted at this point, as a section may serve axial members only;
    // check_sections decides whether its members can do without bending stiffness.
    if (!non_negative(generic->inertia)) {
      return fmt::format("inertia I = {} m⁴; it must be finite and not negative", p(generic->inertia));
    }
    if (section.rotated_90) return std::string("a generic section has no geometry to rotate");
  }
  if (std::optional<std::string> problem = shape_geometry_problem(section.shape)) return problem;
  const double area = section_area(section);
  // Valid dimensions can still give an unusable result: a rectangle of 1e200 by 1e200 overflows to
  // infinity, and one of 1e-200 by 1e-200 underflows to zero.
  if (!positive(area)) {
    return fmt::format("computed area A = {} m²; it must be finite and positive", p(area));
  }
  const double inertia = section_inertia(section);
  if (!non_negative(inertia)) {
    return fmt::format("computed inertia I = {} m⁴; it must be finite and not negative", p(inertia));
  }
  return std::nullopt;
}

void check_sections(const Model& model, Diagnostics& out) {
  for (const auto& [id, section] : model.sections) {
    const EntityRef subject{EntityKind::Section, id};
    if (std::optional<std::string> problem = section_problems(section)) {
      report(out, subject, DiagnosticCode::Fem004, fmt::format("Section {} has {}.", id, *problem));
      // The inertia of a section that failed above is not worth asking about, and the member
      // search would only add a second finding with the same cause.
      continue;
    }
    // By now the inertia is known to be finite and not negative, so this comparison leaves exactly
    // the zero case.
    if (section_inertia(section) != 0.0) continue;
    for (const auto& [member_id, m] : model.members) {
      // Truss members and frame members pinned at both ends do not need bending stiffness from the
      // section.
      if (m.section_id != id || m.member_type != MemberKind::Frame2d || pinned_at_both_ends(m)) {
        continue;
      }
      report(out, subject, DiagnosticCode::Fem004,
             fmt::format("Section {} has zero inertia but frame member {} needs bending stiffness "
                         "(only a member pinned at both ends can do without).",
                         id, member_id));
      // One finding per section is enough; it names the first such member in the order of the
      // member map.
      break;
    }
  }
}

}  // namespace corvalith::core::validation
