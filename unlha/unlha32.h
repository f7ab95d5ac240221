/* The LHA archive plug-in "unlha32.so": the five operations the tool calls to
 * look inside an archive. Every text is an "ANSI" string, that is CP932 bytes. */
#ifndef QXD_UNLHA_UNLHA32_H
#define QXD_UNLHA_UNLHA32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define UNLHA_API __attribute__((visibility("default")))

/* Longest stored file name handed out, in bytes (without the closing NUL). */
#define UNLHA_NAME_MAX 512

/* Check modes of UnlhaCheckArchive. */
#define UNLHA_CHECK_RAPID 0 /* the first header only */
#define UNLHA_CHECK_BASIC 1 /* every header, to the end mark */
#define UNLHA_CHECK_FULL 2  /* every header and the data, with its CRC */

/* Results of UnlhaFindFirst / UnlhaFindNext other than 0 (an entry found). */
#define UNLHA_END (-1)        /* no further entry */
#define UNLHA_BAD_HANDLE (-2) /* the handle is not that of an open archive */
#define UNLHA_BAD_ARGUMENT (-3)

typedef uintptr_t UNLHA_HARC; /* 0 is no archive */
typedef void* UNLHA_HWND;     /* the owner window; unused here */

/* One entry as the walk reports it. Only fileName is always filled; the
 * other fields are 0 or empty when the archive does not say. */
typedef struct {
  uint32_t originalSize;
  uint32_t compressedSize;
  uint32_t crc;
  uint32_t flag;
  uint32_t osType;
  uint16_t ratio;                    /* per mille of the original size */
  uint16_t date;                     /* MS-DOS date of the entry */
  uint16_t time;                     /* MS-DOS time of the entry */
  char fileName[UNLHA_NAME_MAX + 1]; /* CP932, NUL-ended, folders joined with "/" */
  char attribute[8];
  char method[8];
} INDIVIDUALINFO;

/* Nonzero when the file is a readable LHA archive, checked as mode says. */
UNLHA_API int UnlhaCheckArchive(const char* path, int mode);

/* Opens the archive for a walk of its entries; 0 when it cannot. */
UNLHA_API UNLHA_HARC UnlhaOpenArchive(UNLHA_HWND owner, const char* path, uint32_t mode);

/* Starts the walk over the entries whose names match wildcard ("*" and "?";
 * "*.*" and "*" match every name): 0 and info filled for the first one. */
UNLHA_API int UnlhaFindFirst(UNLHA_HARC archive, const char* wildcard, INDIVIDUALINFO* info);

/* The next matching entry: 0 and info filled, UNLHA_END after the last. */
UNLHA_API int UnlhaFindNext(UNLHA_HARC archive, INDIVIDUALINFO* info);

/* Ends the walk and forgets the handle; 0, or UNLHA_BAD_HANDLE. */
UNLHA_API int UnlhaCloseArchive(UNLHA_HARC archive);

#ifdef __cplusplus
}
#endif

#endif /* QXD_UNLHA_UNLHA32_H */
