/*
 * Turns an engine result code into the text shown to players: a switch returns one fixed string
 * for each named code, and any other value falls through to a text built from its decimal number.
 */
#include "archive/EngineErrors.h"

std::string EngineErrorText(int32_t Code) {
    // The texts are shown to players exactly as they have always read, spelling slips included.
    switch (Code) {
    // Zero is the only success code; every other listed code is a failure.
    case errNone:
        return "No error";
    case errInvalidCall:
        return "The method was called with invalid parameters or in inapropriate situation";
    case errInitDirect3D:
        return "Could not initialize Direct3D";
    case errInitDevice:
        return "Could not initialize Direct3D Device";
    case errEnumVideoModes:
        return "Could not enumerate video modes";
    case errDevice:
        return "Direct3D device error";
    case errCreateVertexBuffer:
        return "Could not create vertex buffer";
    case errVertexBuffer:
        return "Error working with vertex buffer";
    case errRenderState:
        return "Error setting rendering parameters";
    case errVertexArray:
        return "Operating with vertex array failed";
    case errCreateTexture:
        return "Creating Direct3D texture failed";
    case errUnsupportedFormat:
        return "Invalid or unsupported format";
    // The archive reader has its codec linked in and does not return this code, but the case still
    // maps the number to its text.
    case errLoadCodec:
        return "Error loading PDrawEx.dll";
    // The archive writer returns this when a record cannot be coded or when the archive would
    // outgrow 32-bit offsets.
    case errInvalidData:
        return "The data supplied is invalid or unsupported";
    case errVTDb:
        return "VTDb specific error";
    case errNotAGFImage:
        return "Data block is not AGFImage";
    case errNotFile:
        return "Data block is not a file";
    // The archive reader returns this for a file that cannot be opened and also for a record table
    // or block that reaches past the file's end.
    case errDiskRead:
        return "Error reading from disk";
    case errDiskWrite:
        return "Error writing to disk";
    case errNotFont:
        return "Data record is not a font";
    case errVTDbSignature:
        return "Invalid VTDb signature";
    case errRecordExists:
        return "VTDb Record already exists";
    case errRecordNotFound:
        return "VTDb Record was not found";
    case errRecordCorrupt:
        return "VTDb Record corrupt";
    // Also returned when a block decodes to fewer bytes than its table entry promises, not only
    // when the CRC differs.
    case errRecordCRC:
        return "VTDb Receord failed CRC32";
    // Returned for an unknown open mode and when an archive file cannot be created.
    case errVTDbInit:
        return "Failed to initialize VTDb";
    // ReadRecord reports an unreadable header this way, while Open reports the same case as
    // errDiskRead.
    case errVTDbHeader:
        return "Error reading VTDb header";
    case errVTDbVersion:
        return "Unsupported VTDb file version";
    case errVTDbSecurity:
        return "Invalid VTDb security option";
    case errCreateDirectInput:
        return "Could create DirectInput interface";
    case errCreateKeyboard:
        return "Could not create Keyboard device";
    case errKeyboardFormat:
        return "Failed to set Keyboard data format";
    case errKeyboardCoopLevel:
        return "Failed set Keyboard cooperative level";
    case errCreateMouse:
        return "Could not create Mouse device";
    case errMouseFormat:
        return "Failed to set Mouse data format";
    case errMouseCoopLevel:
        return "Failed set Mouse cooperative level";
    case errCreateMouseEvent:
        return "Failed to create Mouse event";
    case errSetMouseEvent:
        return "Failed to set Mouse event";
    case errMouseBufferSize:
        return "Failed to set Mouse buffer size";
    case errEnumGameDevices:
        return "Failed to enumerate game devices";
    case errAcquireKeyboard:
        return "Cannot acquire Keyboard device";
    case errReadKeyboard:
        return "Could not read Keyboard state";
    case errAcquireMouse:
        return "Cannot acquire Mouse device";
    case errReadMouse:
        return "Could not read Mouse state";
    case errJoystickFormat:
        return "Could not set Joystick data format";
    case errJoystickCoopLevel:
        return "Could not set Joystick cooperative level";
    case errInitJoystick:
        return "Could not initialize Joystick";
    case errJoystickCaps:
        return "Could not get Joystick capabilities";
    case errPollJoystick:
        return "Could not poll Joystick";
    case errAcquireJoystick:
        return "Could not acquire Joystick";
    case errReadJoystick:
        return "Could not read Joystick state";
    // As a signed 32-bit value 0x80000001 is -2147483647, so it is negative and counts as a
    // failure.
    case errUserSpecified:
        return "User-specified error";
    // 0x80000000 is the smallest int32, -2147483648.
    case errUnknown:
        return "Unknown Error";
    default:
        // std::to_string writes the signed decimal value, so code -51 reads "Error #-51" and code
        // 7 reads "Error #7".
        return "Error #" + std::to_string(Code);
    }
}
