# The essence the clip benchmarks wrap, made with ffmpeg; sourced by them.
#   make_imx50 <file> <seconds>:  IMX 50, 720x608 at 25 Hz, intra only, constant frame size
#   make_hd422 <file> <seconds>:  422P@HL 50 Mbit/s 1080i long GOP, closed GOPs of 12
#   make_dnxhd <file> <seconds>:  DNxHD 120, 1080p25
#   make_wave <file> <seconds> <channels>: 24-bit 48 kHz noise
ff() { ffmpeg -nostdin -v error -y "$@"; }
make_imx50() {
  ff -f lavfi -i testsrc=size=720x608:rate=25 -t "$2" -c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M \
    -minrate 50M -maxrate 50M -bufsize 2000000 -rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 \
    -qmax 12 -dc 10 -ps 1 -flags +ildct+low_delay -top 1 -f mpeg2video "$1"
}
make_hd422() {
  ff -f lavfi -i testsrc2=size=1920x1080:rate=25 -t "$2" -c:v mpeg2video -pix_fmt yuv422p \
    -flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 50M -minrate 50M -maxrate 50M \
    -bufsize 17825792 -f mpeg2video "$1"
}
make_dnxhd() {
  ff -f lavfi -i testsrc=size=1920x1080:rate=25 -t "$2" -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f dnxhd "$1"
}
make_wave() { ff -f lavfi -i anoisesrc=sample_rate=48000 -t "$2" -ac "$3" -c:a pcm_s24le "$1"; }
