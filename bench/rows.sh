# The benchmarks' shared words, sourced by scripts/bench and bench/*.sh: a row of the table, a goal's
# verdict, and the statistics of numbers on standard input.
row() { printf 'ROW\t%s\t%s\t%s\n' "$1" "$2" "${3:-}"; }
# verdict EXPRESSION: ": met" when the awk expression holds, ": MISSED" when it does not.
verdict() { awk "BEGIN {if ($1) print \": met\"; else print \": MISSED\"}"; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
mean() { awk '{s += $1} END {print s / NR}'; }
spread() { sort -g | awk '{v[NR] = $1} END {printf "%.1f to %.1f", v[1], v[NR]}'; }
