#!/usr/bin/env bash
# What TAB offers for vektrum-cli after typical command lines, the cursor at the end of the line.
# Words are written as bash splits them ("--axes=" is "--axes" "=").
# The commands and options come from the program's --help: the program must be on the PATH.
# Usage: bash_completion_test.sh COMPLETION_FILE VEKTRUM_CLI
source "$1" || exit 1
PATH=$(cd "$(dirname "$2")" && pwd):$PATH
cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch prog.tnc prog.nc part.iso ./-x.tnc
mkdir progs

failed=0
check() {  # NAME LINE WANT (the offered words, sorted, one blank between) [contains]
  local name=$1 line=$2 want=$3 mode=${4:-equals}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _vektrum_cli 2>/dev/null
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ')
  if [[ $mode == contains ]]; then
    local w
    for w in $want; do
      [[ " $got " == *" $w "* ]] || { echo "FAIL $name: '$line' offers '$got', without '$w'"; failed=1; }
    done
  elif [[ $got != "$want" ]]; then
    echo "FAIL $name: '$line' offers '$got', want '$want'"
    failed=1
  fi
}

check commands           "vektrum-cli "                       "--help --version check code dnc hex import-gcode import-iso info plot text" contains
check command_prefix     "vektrum-cli te"                     "text"
check command_options    "vektrum-cli --"                     "--help --version"
check text_options       "vektrum-cli text -"                 "--help -o"
check code_options       "vektrum-cli code --"                "--axes --help"
check dnc_options        "vektrum-cli dnc -"                  "--axes --axis --help --records -o"
check import_options     "vektrum-cli import-iso --m"         "--max-freq --max-jump"
check import_more_line   "vektrum-cli import-iso --t"         "--trace"
check gcode_options      "vektrum-cli import-gcode --"        "--brake-time --chord-tol --help --iso --max-freq --max-jump --rapid-feed --trace --units-per-mm --yes"
check gcode_iso_file     "vektrum-cli import-gcode --iso pa"  "part.iso"
check gcode_number       "vektrum-cli import-gcode --chord-tol " ""
check axes_values        "vektrum-cli hex --axes "            "3 4 5"
check axes_after_equals  "vektrum-cli hex --axes = "          "3 4 5"
check axes_value_prefix  "vektrum-cli hex --axes = 4"         "4"
check axis_values        "vektrum-cli dnc --axes 4 --axis "   "A B X Y Z"
check info_options       "vektrum-cli info --"                "--axes --help --json"
check plot_options       "vektrum-cli plot -"                 "--help --plane -o"
check plane_values       "vektrum-cli plot --plane "          "XY XZ YZ"
check number_gets_none   "vektrum-cli import-iso --max-freq " ""
check input_file         "vektrum-cli code --axes 4 pr"       "prog.nc prog.tnc progs"
check output_file        "vektrum-cli text -o pa"             "part.iso"
check records_file       "vektrum-cli dnc --records prog."    "prog.nc prog.tnc"
check file_after_dashes  "vektrum-cli text -- -"              "-x.tnc"
check unknown_command    "vektrum-cli bogus --"               ""
exit $failed
