// The call table: the fixed list of firmware routines and variables that stored CSUB code may use, found through word
// 7 of the vector table or KX.INFO(CALLTABLE).
//
// Its order is an outside interface and never changes. Stored code is the board processor's, which cannot run here, so
// nothing in the firmware ever jumps through the table or calls the hooks that such code would set; the table is still
// built, at an address below 4 GB, because programs walk it with PEEK.
#include <cmath>
#include <cstring>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/graphics/bitmap.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/csub_calls.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/value.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/memory/csub_hooks.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/clock.h"

namespace fw {

// The hooks that stored code sets through the table. The firmware keeps them, clears them, and never calls them.
constinit uint32_t CFuncInt1 = 0;
constinit uint32_t CFuncInt2 = 0;
constinit uint32_t CFuncInt3 = 0;
constinit uint32_t CFuncInt4 = 0;
constinit uint32_t CFuncmSec = 0;
constinit std::array<uint8_t, kCFuncRamSize> CFuncRam{};

namespace {

constexpr int kEntries = 112;
constexpr int kVectorOfCallTable = 7;

// The table is filled by the linker, not by code that runs at load time, so every entry must stay an address constant.
#define CODE(function) reinterpret_cast<const void*>(function)
template <typename Function>
using As = Function*;

// Its words lie directly before the table: gcc may reorder separate globals, so both are one object.
struct CallTableBlock {
    uint32_t AallTableloc[8];
    const void* CallTable[kEntries];
};

const CallTableBlock kBlock = {
    {0, 1, 0, 0, 0, 0, 0, 0},
    {
        CODE(uSecFunc),
        CODE(static_cast<As<void(int, bool)>>(putConsole)),
        CODE(static_cast<As<int()>>(getConsole)),
        CODE(static_cast<As<void(int, int, int)>>(ExtCfg)),
        CODE(ExtSet),
        CODE(ExtInp),
        CODE(PinSetBit),
        CODE(PinReadFunc),
        CODE(KXPrintString),
        CODE(IntToStr),
        CODE(CheckAbort),
        CODE(GetMemory),
        CODE(GetTempMemory),
        CODE(FreeMemory),
        &DrawRectangle,
        &DrawBitmap,
        CODE(DrawLine),
        &FontTable,
        &ExtCurrentConfig,
        &HRes,
        &VRes,
        CODE(SoftReset),
        CODE(static_cast<As<void(const char*)>>(error<>)),
        &ProgMemory,
        &g_slotrec,
        &g_Globalvarcnt,
        &DrawBuffer,
        &ReadBuffer,
        CODE(FloatToStr),
        CODE(CallExecuteProgram),
        &CFuncmSec,
        &CFuncRam,
        &ScrollLCD,
        CODE(IntToFloat),
        CODE(FloatToInt64),
        &Option,
        CODE(static_cast<As<double(double)>>(std::sin)),
        CODE(DrawCircle),
        CODE(DrawTriangle),
        CODE(uSecTimer),
        CODE(FMul),
        CODE(FAdd),
        CODE(FSub),
        CODE(FDiv),
        CODE(FCmp),
        CODE(LoadFloat),
        &CFuncInt1,
        &CFuncInt2,
        const_cast<const bool*>(&CSubComplete),
        nullptr, // 49: the audio output's wrap hook, which no edition here has
        CODE(IDiv),
        nullptr, // 51: the audio output's wrap value
        &CFuncInt3,
        &CFuncInt4,
        CODE(PIOExecute),
        &FrameBuf, // 55: where drawing goes when it goes to a frame buffer
        &FrameBuf,
        &LayerBuf,
        kEdition.has_video ? &DisplayBuf : &FrameBuf,
        &DrawPixel,
        CODE(Display_Refresh),
        CODE(static_cast<As<double(double)>>(std::cos)),
        CODE(static_cast<As<double(double)>>(std::sqrt)),
        CODE(static_cast<As<double(double, double)>>(std::atan2)),
        CODE(static_cast<As<double(double, double)>>(std::pow)),
        CODE(SAdd),
        CODE(SSub),
        CODE(SMul),
        CODE(SDiv),
        CODE(SCmp),
        CODE(static_cast<As<float(float)>>(sinf)),
        CODE(static_cast<As<float(float)>>(cosf)),
        CODE(static_cast<As<float(float)>>(sqrtf)),
        CODE(static_cast<As<float(float, float)>>(atan2f)),
        CODE(static_cast<As<float(float, float)>>(powf)),
        CODE(DtoS),
        CODE(StoD),
        CODE(StoI),
        CODE(ItoS),
        CODE(IMod),
        CODE(LMul),
        CODE(LDiv),
        CODE(LMod),
        CODE(LShl),
        CODE(LAsr),
        CODE(LLsr),
        CODE(static_cast<As<void*(void*, const void*, size_t)>>(std::memcpy)),
        CODE(static_cast<As<void*(void*, int, size_t)>>(std::memset)),
        CODE(static_cast<As<void*(void*, const void*, size_t)>>(std::memmove)),
        CODE(MtoC),
        CODE(CtoM),
        CODE(Mstrcpy),
        CODE(Mstrcat),
        CODE(Mstrcmp),
        CODE(StrLeft),
        CODE(StrRight),
        CODE(StrCase),
        CODE(StrMid),
        CODE(StrChar),
        CODE(StrFill),
        CODE(StrInstr),
        CODE(StrFormat),
        CODE(TimerVal),
        CODE(RndVal),
        CODE(static_cast<As<double(double)>>(std::log)),
        CODE(static_cast<As<double(double)>>(std::tan)),
        CODE(StrVal),
        CODE(TimerSet),
        &gui_fcolour,
        &gui_bcolour,
        CODE(PinVal),
        CODE(PinPut),
    },
};
static_assert(sizeof(kBlock.CallTable) == kEntries * 8);
static_assert(offsetof(CallTableBlock, CallTable) == sizeof(uint32_t) * 8);

#undef CODE

} // namespace

void InstallCallTable()
{
    PointerTo<uint32_t>(scb_vtor())[kVectorOfCallTable] = AddressOf(kBlock.CallTable);
}

const void* CallTableAddress()
{
    return kBlock.CallTable;
}

void TickCSub()
{
    // CFuncmSec would be machine code for the board; it is kept for PEEK but never called.
}

void ClearCSubHooks()
{
    CFuncInt1 = CFuncInt2 = CFuncInt3 = CFuncInt4 = CFuncmSec = 0;
}

} // namespace fw
