/* The load-configuration record. On 32-bit Windows it lists the exception handlers that may
   run (/safeseh): the linker supplies the table and its count. */
#include <windows.h>

extern void* __safe_se_handler_table[];
extern char __safe_se_handler_count;

const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = {
    .Size = sizeof(IMAGE_LOAD_CONFIG_DIRECTORY32),
    .SEHandlerTable = (DWORD)__safe_se_handler_table,
    .SEHandlerCount = (DWORD)&__safe_se_handler_count,
};
