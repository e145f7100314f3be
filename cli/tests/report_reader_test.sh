#!/usr/bin/env bash
# A real reader opens the report: the example's report is converted to PDF by
# LibreOffice (headless, with a private profile, so it needs no display, no
# network and works as root) and its text must show every chapter heading and
# the example's key results in display units.
set -euo pipefail
cli=$1
example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" export-docx "$example" --buckling 2 --output "$work/report.docx"
HOME="$work/home" timeout 300 soffice -env:UserInstallation="file://$work/profile" --headless --norestore \
  --convert-to pdf --outdir "$work" "$work/report.docx" > "$work/soffice.log" 2>&1
pdftotext -layout "$work/report.pdf" "$work/report.txt"

status=0
expect() {
  if ! grep -qF -- "$1" "$work/report.txt"; then
    echo "missing from the PDF text: $1"
    status=1
  fi
}
for heading in "Steel portal frame" "Structural analysis report" "Contents" "Key results" "Model" "Loads" \
  "Analysis" 'Results: Load case 1 "Dead"' 'Results: Load combination 3 "SLS"' "Elastic buckling" "Conventions"; do
  expect "$heading"
done
# Key results in the project's display units (mm, kN·m, kN).
expect "23.446 mm"
expect "-133.58 kN·m"
expect "Each result passed the post-solve equilibrium check"
expect "Page 1 of"
expect "Figure 1. Geometry with node and member labels."
exit $status
