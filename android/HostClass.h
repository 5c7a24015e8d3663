// The host class name, a build setting (HOST_CLASS_NAME), as the glue uses it: the class path
// for lookups and the exported names of the host's native methods.
#pragma once

#ifndef STORY_HOST_CLASS
#error "STORY_HOST_CLASS is set by linking the host_class_name target"
#endif

#define STORY_HOST_CONCAT_(a, b) a##b
#define STORY_HOST_CONCAT(a, b) STORY_HOST_CONCAT_(a, b)
// The standard JNI symbol of the host class's native method `name`.
#define STORY_HOST_NATIVE(name) STORY_HOST_CONCAT(STORY_HOST_JNI_PREFIX, name)
