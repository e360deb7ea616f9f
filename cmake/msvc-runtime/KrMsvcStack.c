/* _chkstk: a frame larger than a page is reached page by page (Windows commits the stack one
   guard page at a time). Takes the size in eax, touches each page from the current top down to
   the new one, then returns with esp lowered by the size; ecx is kept. */
__attribute__((naked)) void _chkstk(void)
{
    __asm__ volatile(
        "pushl %ecx\n\t"
        "leal 4(%esp), %ecx\n\t" /* the return address's slot on the new stack: */
        "subl %eax, %ecx\n\t"    /* after ret, esp is the caller's minus the size */
        "movl %esp, %eax\n"
        "1:\n\t"
        "subl $0x1000, %eax\n\t"
        "cmpl %ecx, %eax\n\t"
        "jb 2f\n\t"
        "testl %eax, (%eax)\n\t"
        "jmp 1b\n"
        "2:\n\t"
        "testl %eax, (%ecx)\n\t"
        "movl %esp, %eax\n\t" /* eax: saved ecx, then the return address */
        "movl %ecx, %esp\n\t"
        "movl 4(%eax), %ecx\n\t"
        "movl %ecx, (%esp)\n\t"
        "movl (%eax), %ecx\n\t"
        "ret");
}
