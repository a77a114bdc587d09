# The bounds that the benchmarks' reports claim, checked on their own figures; sourced by them.
# A broken bound prints a line naming the figure and ends the script with exit 1. The tolerances
# are wide, so that a loaded machine cannot break a bound that the code keeps.

# check_at_most <what> <value> <limit>: value may not exceed limit (decimals allowed).
check_at_most() {
  if awk -v v="$2" -v m="$3" 'BEGIN { exit !(v + 0 > m + 0) }'; then
    echo "Bound broken: $1 is $2, more than $3" >&2
    exit 1
  fi
}

# check_rss_flat <what> <kB on the short clip> <kB on the long one>: memory must not grow with the
# clip's length. Maximum RSS is no timing figure, but the allocator and the page cache move it a
# little: the long run may use half as much again, and 4 MB, before it counts as growth (a frame
# kept per edit unit, or an index held whole, grows it many times over).
check_rss_flat() {
  check_at_most "$1 maximum RSS in kB on the longer clip" "$3" "$(awk -v s="$2" 'BEGIN { print s * 1.5 + 4096 }')"
}
