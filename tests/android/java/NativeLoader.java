/** Loads the native library into a JVM whose class path has no host class. */
public final class NativeLoader {
    private NativeLoader() {}

    public static void load() {
        System.loadLibrary("storynative");
    }
}
