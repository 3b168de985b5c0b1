#pragma once

#include <cstdint>
#include <string>

// Result codes shared by every engine operation: 0 is success, anything negative a failure.
// The names are ours; the numbers and their texts are fixed because players see the texts
// in start-up error boxes.
constexpr int32_t errNone = 0;
constexpr int32_t errInvalidCall = -1;
constexpr int32_t errInitDirect3D = -2;
constexpr int32_t errInitDevice = -3;
constexpr int32_t errEnumVideoModes = -4;
constexpr int32_t errDevice = -5;
constexpr int32_t errCreateVertexBuffer = -6;
constexpr int32_t errVertexBuffer = -7;
constexpr int32_t errRenderState = -8;
constexpr int32_t errVertexArray = -9;
constexpr int32_t errCreateTexture = -10;
constexpr int32_t errUnsupportedFormat = -11;
constexpr int32_t errLoadCodec = -12;
constexpr int32_t errInvalidData = -13;
constexpr int32_t errVTDb = -14;
constexpr int32_t errNotAGFImage = -15;
constexpr int32_t errNotFile = -16;
constexpr int32_t errDiskRead = -17;
constexpr int32_t errDiskWrite = -18;
constexpr int32_t errNotFont = -19;
constexpr int32_t errVTDbSignature = -20;
constexpr int32_t errRecordExists = -21;
constexpr int32_t errRecordNotFound = -22;
constexpr int32_t errRecordCorrupt = -23;
constexpr int32_t errRecordCRC = -24;
constexpr int32_t errVTDbInit = -25;
constexpr int32_t errVTDbHeader = -26;
constexpr int32_t errVTDbVersion = -27;
constexpr int32_t errVTDbSecurity = -28;
constexpr int32_t errCreateDirectInput = -29;
constexpr int32_t errCreateKeyboard = -30;
constexpr int32_t errKeyboardFormat = -31;
constexpr int32_t errKeyboardCoopLevel = -32;
constexpr int32_t errCreateMouse = -33;
constexpr int32_t errMouseFormat = -34;
constexpr int32_t errMouseCoopLevel = -35;
constexpr int32_t errCreateMouseEvent = -36;
constexpr int32_t errSetMouseEvent = -37;
constexpr int32_t errMouseBufferSize = -38;
constexpr int32_t errEnumGameDevices = -39;
constexpr int32_t errAcquireKeyboard = -40;
constexpr int32_t errReadKeyboard = -41;
constexpr int32_t errAcquireMouse = -42;
constexpr int32_t errReadMouse = -43;
constexpr int32_t errJoystickFormat = -44;
constexpr int32_t errJoystickCoopLevel = -45;
constexpr int32_t errInitJoystick = -46;
constexpr int32_t errJoystickCaps = -47;
constexpr int32_t errPollJoystick = -48;
constexpr int32_t errAcquireJoystick = -49;
constexpr int32_t errReadJoystick = -50;
// $80000001: the code a caller may use for failures of its own.
constexpr int32_t errUserSpecified = static_cast<int32_t>(0x80000001u);
constexpr int32_t errUnknown = static_cast<int32_t>(0x80000000u);

// The text shown for a result code; codes without a text of their own read "Error #<code>".
std::string EngineErrorText(int32_t Code);
