package com.brindlecove.oremarsh;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/** The host activity as the game's tests see it: it records every call the game makes. */
public final class AppActivity {
    static {
        System.loadLibrary("oremarsh");
    }

    private static final List<String> calls = new ArrayList<>();

    private AppActivity() {}

    private static synchronized void record(String... parts) {
        calls.add(String.join("|", parts));
    }

    public static void showPurchase(String pack, String id) { record("showPurchase", pack, id); }
    public static void showIntertitial() { record("showIntertitial"); }
    public static void traceScene(String map) { record("traceScene", map); }
    public static void traceButton(String name) { record("traceButton", name); }
    public static void share(String text, String url) { record("share", text, url); }
    public static void showNotification(String text, String url) { record("showNotification", text, url); }

    /** The calls recorded since the last take, one a line ("method|arg|arg"), in UTF-8. */
    public static synchronized byte[] takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all.getBytes(StandardCharsets.UTF_8);
    }

    /** Ends a store purchase from a thread of the store's own, as a real store does. */
    public static void answerPurchaseFromThread(boolean success) throws InterruptedException {
        Thread store = new Thread(() -> onPurchase(success), "store");
        store.start();
        store.join();
    }

    private static native void onPurchase(boolean success);
}
