#!/bin/sh
# Writes a demonstration firmware image: an S0 header, RECORDS S2 data records of 32 bytes
# from address 0x10000, and the S8 end record. Usage: make-image.sh RECORDS > image.hex
records="${1:-300}"
awk -v records="$records" 'BEGIN {
  # One record: type, count, address bytes, data bytes, checksum (ones complement of the sum).
  base = 65536; x = 7
  line = "S00B00006669726D77617265"; sum = 11 + 0 + 0
  split("102 105 114 109 119 97 114 101", hdr, " ")
  for (i = 1; i <= 8; i++) sum += hdr[i]
  printf "%s%02X\r\n", line, 255 - (sum % 256)
  for (r = 0; r < records; r++) {
    addr = base + 32 * r
    a2 = int(addr / 65536) % 256; a1 = int(addr / 256) % 256; a0 = addr % 256
    count = 3 + 32 + 1
    sum = count + a2 + a1 + a0
    out = sprintf("S2%02X%02X%02X%02X", count, a2, a1, a0)
    for (i = 0; i < 32; i++) {
      x = (x * 1103 + 12345) % 65536
      b = int(x / 256)
      sum += b
      out = out sprintf("%02X", b)
    }
    printf "%s%02X\r\n", out, 255 - (sum % 256)
  }
  sum = 4 + 1 + 0 + 0
  printf "S804010000%02X\r\n", 255 - (sum % 256)
}'
