/* warden: the authentication client — log users in and out through the platform's unified
 * authentication service, check authentication data and sign-on tickets, fetch the random code of
 * a certificate log-in.
 *
 * Conventions:
 *  - A WARDEN_HANDLE is a connected lunqcli handle (lunqcli.h), made by Create_Auth_Handle and
 *    released by Destroy_Auth_Handle; every call but CheckUserTicket takes it by value. One handle
 *    is used by one thread at a time; calls on different handles may run in parallel.
 *  - Requests and answers are item lists: NAME:VALUE items joined by ",". Names compare without
 *    regard to case and are sent as the caller wrote them; a value may be enclosed in single
 *    quotes, which are removed; values cannot hold ",", or ":" (the service time excepted).
 *  - Results: 0 success; a service call's nonzero result passed through unchanged (svcgate.h: the
 *    service's status, a queue reason, an SVCGATE_E_* code); a code of the ticket library for
 *    CheckUserTicket (lyrsso.h); or one of the WARDEN_E_* codes below, which refuse a call before
 *    anything is sent and lie outside the codes of the other libraries.
 *  - Caller areas: `answer` of UserLogin holds at least 8193 bytes, every other `answer` at least
 *    2049 (SVCGATE_ANSWER_MAX + 1); nothing is written past those sizes.
 *  - Configuration lives beside libwarden.so: "PublicKey.dat" (read once, when the library is
 *    loaded) and "warden.ini" (read at every Create_Auth_Handle). docs/warden.md has both.
 *  - The calls keep their working data in fixed areas of their own stack (only Create_Auth_Handle
 *    allocates, to read its file) and keep no state after they return, except the server time
 *    offset that UserLogin publishes in the named memory "DATE_TIME_DIFF". No exception escapes.
 * Windows builds export the calls by the ordinals given below as well.
 */
#ifndef VELT_WARDEN_H
#define VELT_WARDEN_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(WARDEN_BUILD)
#    define WARDEN_API __declspec(dllexport)
#  else
#    define WARDEN_API __declspec(dllimport)
#  endif
#else
#  define WARDEN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The lunqcli handle: pointer-sized, 0 is never a handle. */
typedef intptr_t WARDEN_HANDLE;

#define WARDEN_LOGIN_ANSWER_SIZE 8193  /* bytes of the answer area of UserLogin */

#define WARDEN_OK 0
#define WARDEN_E_CREATE (-1)            /* Create_Auth_Handle: any failure (out null, init, options, connect) */
#define WARDEN_E_ARGUMENT (-4001)       /* an answer or output area is null */
#define WARDEN_E_REQUEST_SIZE (-4002)   /* the request built from the items would pass its area (20480
                                           characters for UserLogin, 2048 for the others): not sent */
#define WARDEN_E_ANSWER_SIZE (-4003)    /* UserLogin: the rewritten answer would pass 8192 characters;
                                           the answer area holds an empty text */

/* Ordinal 1. Two service calls, "T0000101" then "T0000102". On 0, `answer` holds the second answer
 * with every "USER_TICKET" item replaced by the clear ticket as "USER_TICKET_INFO" and a comma after
 * every item; when the first answer has no positive "USER_CODE" or no session secret, the login
 * stops after the first call, returns 0 and `answer` holds the first answer (no "USER_TICKET_INFO").
 * Publishes the service's clock offset in "DATE_TIME_DIFF" when the first answer has "SYSTEM_TIME". */
WARDEN_API int UserLogin(WARDEN_HANDLE handle, const char *request, char *answer);

/* Ordinal 2. "T0000105" with "USER_CODE", "USER_ROLE", "USER_TICKET_SN" (32 characters each) and the
 * ticket "USER_TICKET_INFO" (256) of the request, the ticket RC5-encrypted as "USER_TICKET". */
WARDEN_API int UserLogout(WARDEN_HANDLE handle, const char *request, char *answer);

/* Ordinal 3. "T0000104" with every item of the request, "AUTH_DATA" AES-encrypted under the first
 * "USER_CODE" (16 characters), each item followed by a comma. */
WARDEN_API int CheckUserAuthInfo(WARDEN_HANDLE handle, const char *request, char *answer);

/* Ordinal 4. Verifies "USER_TICKET_INFO" for "USER_CODE" and the application id (the first character
 * of "F_OP_SRC") with the ticket library, configured by "VerifySSO.ini" beside liblyrsso.so. On
 * failure `message` (25 bytes; may be null) receives a GBK text and the code, e.g. "验签失败!(-340)". */
WARDEN_API int CheckUserTicket(const char *request, char *message);

/* Ordinal 5. "T0000267": the user id RSA-encrypted with a fresh client secret; on 0 `userCodeOut`
 * (511 bytes) receives "USER_CODE" and `randCodeOut` (1024 bytes) the decrypted "RNDCODE", each only
 * when the answer has it. */
WARDEN_API int GetCARandCode(WARDEN_HANDLE handle, const char *request, char *userCodeOut, char *randCodeOut);

/* Ordinal 6. Returns 1. */
WARDEN_API int Test(void);

/* Ordinal 7. Creates a lunqcli handle in *out, applies "warden.ini" and connects: 0, or -1 on any
 * failure. After a failed connect *out still holds the handle (release it with Destroy_Auth_Handle);
 * after any other failure *out is 0. */
WARDEN_API int Create_Auth_Handle(WARDEN_HANDLE *out);

/* Ordinal 8. Closes the cursor, disconnects and releases the handle in *inOut unless it is 0, then
 * sets it to 0. Always 0 (also for a null inOut). */
WARDEN_API int Destroy_Auth_Handle(WARDEN_HANDLE *inOut);

#ifdef __cplusplus
}
#endif

#endif /* VELT_WARDEN_H */
