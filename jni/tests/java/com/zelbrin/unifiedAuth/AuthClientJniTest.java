// AuthClientJni through libwardenjni.so and libwarden.so against the emulator's authentication
// services, on handles made by LUNQClient (Java has no Create_Auth_Handle). The user table is
// written by jni/tests/CMakeLists.txt; its roles of 2011 and 2012 characters make answers that
// fill the 2048-character result exactly and one character over.
package com.zelbrin.unifiedAuth;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.zelbrin.lunqcli.EmulatorConnection;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;

public class AuthClientJniTest {
    private static final int FITTING_ROLE = 2011;  // "iRetCode:0,USER_CODE:10004,USER_ROLE:" + 2011 = 2048

    private int h;

    @Before
    public void connect() throws Exception {
        h = EmulatorConnection.connect();
    }

    @After
    public void close() {
        EmulatorConnection.close(h);
    }

    private static String item(String list, String name) {
        for (String i : list.split(",")) {
            if (i.startsWith(name + ":")) return i.substring(name.length() + 1);
        }
        return "(absent)";
    }

    private static String repeat(char c, int n) {
        return String.valueOf(c).repeat(n);
    }

    /** Logs in, checks the ticket and logs out, each step succeeding. */
    private static void signInAndOut(int handle, String user, String code, String passwords) {
        String login = AuthClientJni.UserLogin("USER_ID:" + user + "," + passwords + ",F_OP_SRC:J", handle);
        assertTrue(login, login.startsWith("iRetCode:0,USER_CODE:" + code + ","));
        String ticket = item(login, "USER_TICKET_INFO");
        assertEquals(login, 32, ticket.length());
        assertEquals("iRetCode:0,",
                     AuthClientJni.CheckUserTicket("F_OP_SRC:J,USER_CODE:" + code + ",USER_TICKET_INFO:" + ticket));
        String sn = item(login, "USER_TICKET_SN");
        String logout = AuthClientJni.UserLogout("USER_CODE:" + code + ",USER_ROLE:" + item(login, "USER_ROLE")
                                                 + ",USER_TICKET_SN:" + sn + ",USER_TICKET_INFO:" + ticket, handle);
        assertEquals("iRetCode:0,USER_CODE:" + code + ",USER_TICKET_SN:" + sn, logout);
    }

    @Test
    public void loginTicketCheckAndLogoutGiveTheCodeThenTheAnswer() {
        String login = AuthClientJni.UserLogin("USER_ID:trader,USER_ID_TYPE:0,trd_pwd:secret,OTP_PWD:246810,F_OP_SRC:WEB", h);
        assertTrue(login, login.startsWith("iRetCode:0,USER_CODE:10002,USER_ROLE:2,USER_TICKET_INFO:"));
        assertTrue("a comma after every item: " + login, login.endsWith(","));
        String ticket = item(login, "USER_TICKET_INFO");
        String sn = item(login, "USER_TICKET_SN");

        String check = "USER_CODE:10002,USER_TICKET_INFO:" + ticket;
        assertEquals("success leaves the message empty", "iRetCode:0,", AuthClientJni.CheckUserTicket("F_OP_SRC:W," + check));
        // warden's message is GBK; it reaches Java as the Chinese text it is.
        assertEquals("iRetCode:-332,验签失败!(-332)", AuthClientJni.CheckUserTicket("F_OP_SRC:X," + check));
        assertEquals("iRetCode:-301,验签失败!(-301)", AuthClientJni.CheckUserTicket(check));

        String logout = "USER_CODE:10002,USER_ROLE:2,USER_TICKET_SN:" + sn + ",USER_TICKET_INFO:" + ticket;
        assertEquals("iRetCode:0,USER_CODE:10002,USER_TICKET_SN:" + sn, AuthClientJni.UserLogout(logout, h));
        assertEquals("the login has ended", "iRetCode:10105,", AuthClientJni.UserLogout(logout, h));
    }

    @Test
    public void refusalsCarryTheServiceCodeAndNoAnswer() {
        String[][] cases = {
            {"USER_ID:trader,TRD_PWD:wrong,OTP_PWD:246810", "iRetCode:10103,"},
            {"USER_ID:trader,TRD_PWD:secret", "iRetCode:10103,"},
            {"USER_ID:nobody,TRD_PWD:x", "iRetCode:10102,"},
            {"USER_ID:old,TRD_PWD:gone", "iRetCode:10104,"},
            // the first answer carries the 2011-character role: longer than svcgate's 2048
            {"USER_ID:fit,TRD_PWD:fit4", "iRetCode:-2003,"},
        };
        for (String[] c : cases) assertEquals(c[0], c[1], AuthClientJni.UserLogin(c[0], h));
        assertEquals("iRetCode:10107,", AuthClientJni.CheckUserAuthInfo("USER_CODE:10004,AUTH_DATA:nope", h));
    }

    @Test
    public void resultsAreCutAtTheAreaSizeMinusOne() {
        String fits = AuthClientJni.CheckUserAuthInfo("USER_CODE:10004,AUTH_DATA:fit4", h);
        assertEquals("iRetCode:0,USER_CODE:10004,USER_ROLE:" + repeat('R', FITTING_ROLE), fits);
        assertEquals(2048, fits.length());
        String over = AuthClientJni.CheckUserAuthInfo("USER_CODE:10005,AUTH_DATA:over5", h);
        assertEquals("one character over: the last one is cut",
                     "iRetCode:0,USER_CODE:10005,USER_ROLE:" + repeat('R', FITTING_ROLE), over);
    }

    @Test
    public void requestsCrossAsTheirModifiedUtf8Bytes() {
        // The user table names this user in UTF-8: the login finds it only if the bytes arrive unchanged.
        signInAndOut(h, "交易员", "10006", "TRD_PWD:zh6");
        assertEquals("a null request is an empty one", AuthClientJni.UserLogin("", h), AuthClientJni.UserLogin(null, h));
        assertEquals(AuthClientJni.CheckUserTicket(""), AuthClientJni.CheckUserTicket(null));
        assertEquals(AuthClientJni.CheckUserAuthInfo("", h), AuthClientJni.CheckUserAuthInfo(null, h));
        assertEquals("lunqcli refuses what is not its handle", "iRetCode:-3001,",
                     AuthClientJni.UserLogin("USER_ID:demo,TRD_PWD:demo123", 0));
    }

    @Test
    public void handlesOfDifferentThreadsSignInAtOnce() throws Exception {
        // When this test runs first, the threads' checks race the ticket library's first
        // initialisation: warden makes it once under a lock, so none answers -300.
        ExecutorService pool = Executors.newFixedThreadPool(4);
        try {
            List<Future<?>> runs = new ArrayList<>();
            for (int t = 1; t <= 4; t++) {
                final int n = t;
                runs.add(pool.submit(() -> {
                    int handle = EmulatorConnection.connect();
                    try {
                        for (int i = 0; i < 25; i++) signInAndOut(handle, "t" + n, "2000" + n, "TRD_PWD:p" + n);
                    } finally {
                        EmulatorConnection.close(handle);
                    }
                    return null;
                }));
            }
            for (Future<?> f : runs) f.get();
        } finally {
            pool.shutdown();
        }
    }
}
