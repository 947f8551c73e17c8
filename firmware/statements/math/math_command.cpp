// MATH subcommand arguments
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/statements/math/math_forms.h"
#include "firmware/statements/math/math_random.h"
#include "firmware/statements/math/pid_channels.h"
#include "firmware/statements/variables/array_commands.h"

namespace fw {
namespace {

// MATH RANDOMIZE [seed]
void Randomize(Text text)
{
    const Arguments args = ArgumentsBetween(text, 0, 1);
    seedRand(args.Has(0) ? static_cast<uint32_t>(args.Int(0, 0, UINT32_MAX)) : time_us_32() & 0x7FFFFFFF);
}

} // namespace

void cmd_math()
{
    static constexpr Subcommand kForms[] = {
        {"CLAMP", MathClamp},
        {"C_ADD", MathAdd},
        {"C_MUL", MathMultiply},
        {"C_MULT", MathMultiply},
        {"C_AND", MathAnd},
        {"C_XOR", MathXor},
        {"C_OR", MathOr},
        {"C_SUB", MathSubtract},
        {"C_DIV", MathDivide},
        {"M_INVERSE", MathInverse},
        {"M_TRANSPOSE", MathTranspose},
        {"M_MULT", MathMatrixMultiply},
        {"M_PRINT", MathMatrixPrint},
        {"Q_INVERT", MathQuaternionInvert},
        {"Q_VECTOR", MathQuaternionVector},
        {"Q_EULER", MathQuaternionEuler},
        {"Q_CREATE", MathQuaternionCreate},
        {"Q_MULT", MathQuaternionMultiply},
        {"Q_ROTATE", MathQuaternionRotate},
        {"SET", array_set},
        {"SINC", MathSinc},
        {"SCALE", MathScale},
        {"SHIFT", MathShift},
        {"SLICE", array_slice},
        {"SENSORFUSION", cmd_SensorFusion},
        {"V_MULT", MathVectorMultiply},
        {"V_ROTATE", MathRotateVectors},
        {"V_NORMALISE", MathNormalise},
        {"V_CROSS", MathCrossProduct},
        {"V_PRINT", MathVectorPrint},
        {"AES128", MathAes128},
        {"PID", MathPidCommand},
        {"ADD", array_add},
        {"POWER", MathPower},
        {"WINDOW", MathWindow},
        {"RANDOMIZE", Randomize},
        {"INTERPOLATE", MathInterpolate},
        {"INSERT", array_insert},
        {"FFT", cmd_FFT},
    };
    DispatchSubcommand(cmdline, kForms);
}

} // namespace fw
