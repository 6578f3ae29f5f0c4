package com.brindlecove.oremarsh;

/**
 * A host activity the game cannot fully use: showPurchase and showNotification are missing,
 * showIntertitial is not static, share and traceScene have other signatures, traceButton throws.
 */
public final class BareActivity {
    private BareActivity() {}

    public void showIntertitial() {}
    public static void share(String text) {}
    public static int traceScene(String map) { return map.length(); }
    public static void traceButton(String name) { throw new IllegalStateException("no tracking: " + name); }
}
