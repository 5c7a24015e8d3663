import java.lang.reflect.Method;

/**
 * Drives the desktop host's save file from its own JVM, as the game would, for tests that need a
 * second JVM or a process to kill. The save folder comes from the storyhost.saveDir property.
 *
 * Usage: HostDriver HOST_CLASS save HEX | read | write-forever SEED
 * write-forever saves record 1, 2, 3, ... of the given seed and prints each number once saved.
 */
public final class HostDriver {
    private HostDriver() {}

    public static void main(String[] args) throws Exception {
        Class<?> host = Class.forName(args[0]);
        Method save = host.getMethod("fileSave", byte[].class);
        Method read = host.getMethod("fileRead");
        switch (args[1]) {
            case "save":
                save.invoke(null, (Object) fromHex(args[2]));
                break;
            case "read":
                System.out.println(toHex((byte[]) read.invoke(null)));
                break;
            case "write-forever":
                int seed = Integer.parseInt(args[2]);
                for (int i = 1; ; ++i) {
                    save.invoke(null, (Object) record(seed, i));
                    System.out.println(i);
                    System.out.flush();
                }
            default:
                throw new IllegalArgumentException("unknown command " + args[1]);
        }
    }

    /** Record number i of a run: i and the seed, then bytes that depend on both. */
    static byte[] record(int seed, int i) {
        byte[] bytes = new byte[64];
        for (int k = 0; k < 4; ++k) {
            bytes[k] = (byte) (i >>> (8 * k));
            bytes[4 + k] = (byte) (seed >>> (8 * k));
        }
        for (int k = 8; k < 64; ++k) bytes[k] = (byte) (i * 31 + seed * 7 + k);
        return bytes;
    }

    static byte[] fromHex(String text) {
        byte[] bytes = new byte[text.length() / 2];
        for (int i = 0; i < bytes.length; ++i) {
            bytes[i] = (byte) Integer.parseInt(text.substring(2 * i, 2 * i + 2), 16);
        }
        return bytes;
    }

    static String toHex(byte[] bytes) {
        StringBuilder text = new StringBuilder();
        for (byte b : bytes) text.append(String.format("%02x", b & 0xff));
        return text.toString();
    }
}
