
// clang-format off
namespace fw { // for firmware/statements
inline void AbortAdcDma() {} // by do_end: the two capture channels
} // namespace fw (for firmware/statements)
// clang-format on (statements)
